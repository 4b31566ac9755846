#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2027 The Kestrelle developers
"""Writes the seed corpus of every fuzz target: the ordinary files each one reads and every
reproduction of a fault fixed in the readers. The small seeds are committed under
fuzz/corpus/<target>/; run with --large DIR to write the big ones (megabytes of nesting) into
DIR/<target>/ instead of the repository.
"""
import argparse
import os
import struct

XML_HEAD = (b'<?xml version="1.0" encoding="UTF-8"?>\n'
            b'<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            b'"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0">\n')


def xml(body):
    return XML_HEAD + body + b'\n</plist>\n'


class Binary:
    """A binary property list built object by object; objects refer to each other by index."""

    def __init__(self, ref_size=2):
        self.ref_size = ref_size
        self.objects = []

    def _add(self, data):
        self.objects.append(data)
        return len(self.objects) - 1

    @staticmethod
    def _marker(kind, count):
        if count < 15:
            return bytes([(kind << 4) | count])
        return bytes([(kind << 4) | 0xF, 0x12]) + struct.pack('>I', count)

    def _ref(self, i):
        return i.to_bytes(self.ref_size, 'big')

    def ascii(self, s):
        return self._add(self._marker(0x5, len(s)) + s)

    def utf16(self, s):
        units = s.encode('utf-16-be', 'surrogatepass')
        return self._add(self._marker(0x6, len(units) // 2) + units)

    def integer(self, v):
        return self._add(b'\x13' + struct.pack('>q', v))

    def date(self, seconds_since_2001):
        return self._add(b'\x33' + struct.pack('>d', seconds_since_2001))

    def array(self, items):
        return self._add(self._marker(0xA, len(items)) + b''.join(self._ref(i) for i in items))

    def dict(self, entries):
        return self._add(self._marker(0xD, len(entries)) +
                         b''.join(self._ref(k) for k, _ in entries) +
                         b''.join(self._ref(v) for _, v in entries))

    def bytes(self, top):
        out = bytearray(b'bplist00')
        offsets = []
        for o in self.objects:
            offsets.append(len(out))
            out += o
        table = len(out)
        for off in offsets:
            out += struct.pack('>I', off)
        out += bytes(6) + bytes([4, self.ref_size])
        out += struct.pack('>QQQ', len(self.objects), top, table)
        return bytes(out)


def one_key(key, value_of):
    b = Binary()
    k = b.ascii(key) if isinstance(key, bytes) else b.utf16(key)
    return b.bytes(b.dict([(k, value_of(b))]))


def nested(depth):
    return xml(b'<array>' * depth + b'</array>' * depth)


def chain(depth):
    b = Binary()
    for i in range(depth - 1):
        b.array([i + 1])
    b.array([])
    return b.bytes(0)


def tile(name, extra=b''):
    return (b'<dict><key>GUID</key><integer>4063542786</integer><key>tile-data</key><dict>'
            b'<key>file-data</key><dict><key>_CFURLString</key><string>file:///Applications/' +
            name + b'.app/</string><key>_CFURLStringType</key><integer>15</integer></dict>'
            b'<key>file-label</key><string>' + name + b'</string>' + extra +
            b'</dict><key>tile-type</key><string>file-tile</string></dict>')


SPACER = (b'<dict><key>tile-data</key><dict/><key>tile-type</key>'
          b'<string>small-spacer-tile</string></dict>')


def dock(tiles):
    return xml(b'<dict><key>persistent-apps</key><array>' + b''.join(tiles) +
               b'</array><key>tilesize</key><integer>48</integer></dict>')


def seeds():
    prefs = {
        'domain.xml': xml(
            b'<dict><key>lineAfter</key><array><string>/Applications/Mail.app</string>'
            b'<string>title:Downloads</string></array><key>lineColor</key>'
            b'<string>#FF3B30FF</string><key>lineStyles</key><dict>'
            b'<key>/Applications/Mail.app</key><dict><key>thickness</key><real>3</real>'
            b'<key>height</key><real>0.5</real></dict></dict><key>welcomeShown</key><true/>'
            b'<key>bookmark</key><data>AAH+/w==</data>'
            b'<key>when</key><date>2023-11-14T22:13:20Z</date></dict>'),
        'largest-unsigned.xml': xml(b'<dict><key>k</key><integer>18446744073709551615</integer>'
                                    b'</dict>'),
        'minus-one.xml': xml(b'<dict><key>k</key><integer>-1</integer></dict>'),
        'not-utf8.xml': xml(b'<dict><key>k</key><string>Caf\xe9 \xff\xfe</string></dict>'),
        'key-not-utf8.xml': xml(b'<dict><key>k\xff</key><true/></dict>'),
        'date-1900.xml': xml(b'<dict><key>k</key><date>1900-01-01T00:00:00Z</date></dict>'),
        'date-2100.xml': xml(b'<dict><key>k</key><date>2100-06-01T12:00:00Z</date></dict>'),
        'date-fraction.bplist': one_key(b'k', lambda b: b.date(0.5)),
        'nul-utf16-string.bplist': one_key(b'k', lambda b: b.utf16('a\0b')),
        'nul-ascii-string.bplist': one_key(b'k', lambda b: b.ascii(b'a\0b')),
        'nul-utf16-key.bplist': one_key('a\0b', lambda b: b.integer(1)),
        'nul-ascii-key.bplist': one_key(b'a\0b', lambda b: b.integer(1)),
        'lone-surrogate.bplist': one_key(b'k', lambda b: b.utf16('\ud800x')),
        'key-twice.bplist': (lambda b: b.bytes(b.dict([(b.ascii(b'k'), b.integer(1)),
                                                        (b.ascii(b'k'), b.integer(2))])))(
                                                            Binary()),
        'nested-513.xml': nested(513),
        'chain-600.bplist': chain(600),
        'cycle.bplist': (lambda b: (b.array([0]), b.bytes(0))[1])(Binary()),
        'shared-60.bplist': (lambda b: ([b.array([i + 1, i + 1]) for i in range(60)],
                                        b.integer(1), b.bytes(0))[2])(Binary()),
    }
    docks = {
        'dock.xml': dock([tile(b'Mail'), SPACER, tile(b'Safari'), tile(b'Notes'),
                          tile(b'Terminal', b'<key>bundle-identifier</key>'
                               b'<string>com.apple.Terminal</string>')]),
        'dock-exotic.xml': dock([
            tile(b'Mail', b'<key>book</key><data>AAH+/w==</data><key>file-mod-date</key>'
                 b'<date>2023-11-14T22:13:20Z</date><key>big</key>'
                 b'<integer>18446744073709551615</integer><key>latin1</key>'
                 b'<string>Caf\xe9</string>'),
            b'<dict><key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key>'
            b'<string>file:///../../x</string></dict></dict></dict>',
            tile(b'Photos')]),
        'dock-1900.xml': dock([tile(b'Mail', b'<key>born</key><date>1900-01-01T00:00:00Z</date>'),
                               tile(b'Safari')]),
    }
    infos = {
        'info.xml': xml(b'<dict><key>CFBundleIdentifier</key><string>com.example.game</string>'
                        b'<key>CFBundleName</key><string>Game</string>'
                        b'<key>LSApplicationCategoryType</key>'
                        b'<string>public.app-category.games</string></dict>'),
        'info-nul.bplist': one_key(b'CFBundleIdentifier', lambda b: b.utf16('com.a\0b')),
        'info-nested-513.xml': nested(513),
    }
    colors = {
        'red': b'#FF3B30FF', 'spaces': b' \t#ff3b30ff\xe2\x80\x83', 'plus': b'+ABCDEF1',
        'minus-zero': b'-0000000', 'minus-one': b'-0000001', 'two-hashes': b'##FF3B30F',
        'line-break': b'#FF3B30FF\n',
    }
    return {
        'prefs_file': prefs,
        # The dock target's first byte picks the lines that want room.
        'dock_domain': {name: b'\x85' + data for name, data in docks.items()},
        'info_plist': infos,
        'color_code': colors,
    }


def large():
    # Three megabytes of nested arrays: freeing such a tree overflowed the stack.
    deep = nested(200000)
    return {'prefs_file': {'nested-200000.xml': deep},
            'info_plist': {'nested-200000.xml': deep},
            'dock_domain': {'nested-200000.xml': b'\x00' + deep}}


def write(groups, root):
    for target, files in groups.items():
        os.makedirs(os.path.join(root, target), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(root, target, name), 'wb') as f:
                f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--large', metavar='DIR', help='write the big seeds into DIR/<target>/')
    args = parser.parse_args()
    if args.large:
        write(large(), args.large)
    else:
        write(seeds(), os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus'))


if __name__ == '__main__':
    main()
