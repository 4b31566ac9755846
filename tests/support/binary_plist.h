// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2027 The Kestrelle developers
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// Builds binary property lists object by object, for the files that only a hand-made property
// list shows: strings with a NUL, shared or cyclic containers, very deep nesting. Objects refer to
// each other by index, in either direction.
class BinaryPlist {
 public:
  explicit BinaryPlist(int refSize = 2) : refSize_(refSize) {}

  int ascii(const QByteArray& s) { return add(marker(0x5, s.size()) + s); }
  int utf16(const QString& s) {
    QByteArray units;
    for (QChar c : s) {
      units.append(char(c.unicode() >> 8));
      units.append(char(c.unicode() & 0xFF));
    }
    return add(marker(0x6, s.size()) + units);
  }
  int integer(std::int64_t v) {
    QByteArray o(1, char(0x13));
    for (int shift = 56; shift >= 0; shift -= 8) o.append(char((std::uint64_t(v) >> shift) & 0xFF));
    return add(o);
  }
  int array(const std::vector<int>& items) {
    QByteArray o = marker(0xA, qsizetype(items.size()));
    for (int i : items) o += ref(i);
    return add(o);
  }
  int dict(const std::vector<std::pair<int, int>>& entries) {
    QByteArray o = marker(0xD, qsizetype(entries.size()));
    for (const auto& e : entries) o += ref(e.first);
    for (const auto& e : entries) o += ref(e.second);
    return add(o);
  }
  // The index the next object will get, for references ahead.
  int next() const { return int(objects_.size()); }

  QByteArray bytes(int top = 0) const {
    QByteArray out("bplist00");
    std::vector<std::uint32_t> offsets;
    for (const QByteArray& o : objects_) {
      offsets.push_back(std::uint32_t(out.size()));
      out += o;
    }
    const auto table = std::uint64_t(out.size());
    for (std::uint32_t off : offsets) out += bigEndian(off, 4);
    out += QByteArray(6, '\0');
    out.append(char(4));
    out.append(char(refSize_));
    out += bigEndian(objects_.size(), 8) + bigEndian(std::uint64_t(top), 8) + bigEndian(table, 8);
    return out;
  }

 private:
  static QByteArray bigEndian(std::uint64_t v, int size) {
    QByteArray b;
    for (int i = size - 1; i >= 0; --i) b.append(char((v >> (8 * i)) & 0xFF));
    return b;
  }
  static QByteArray marker(int type, qsizetype count) {
    if (count < 15) return QByteArray(1, char((type << 4) | int(count)));
    return QByteArray(1, char((type << 4) | 0xF)) + QByteArray(1, char(0x12)) +
           bigEndian(std::uint64_t(count), 4);
  }
  QByteArray ref(int index) const { return bigEndian(std::uint64_t(index), refSize_); }
  int add(const QByteArray& o) {
    objects_.push_back(o);
    return int(objects_.size()) - 1;
  }

  int refSize_;
  std::vector<QByteArray> objects_;
};
