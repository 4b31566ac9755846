#include <gtest/gtest.h>

#include "overlay/edit_mode.h"

using namespace kestrelle;

TEST(EditMode, OptionAloneWithTrustOrForced) {
  const Qt::KeyboardModifiers alt = Qt::AltModifier;
  struct Case {
    Qt::KeyboardModifiers flags;
    bool trusted;
    bool force;
    bool wanted;
  };
  const Case cases[] = {
      {alt, true, false, true},
      {Qt::NoModifier, true, false, false},
      {alt | Qt::ShiftModifier, true, false, false},
      {alt | Qt::ControlModifier, true, false, false},
      {alt | Qt::MetaModifier, true, false, false},  // Super stands for Command
      {alt | Qt::KeypadModifier, true, false, true},
      {alt | Qt::GroupSwitchModifier, true, false, true},
      {alt, false, false, false},  // never without trust
      {Qt::NoModifier, true, true, true},
      {Qt::ShiftModifier, true, true, true},
      {alt, false, true, false},  // not even forced
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditMode::wanted(c.flags, c.trusted, c.force), c.wanted)
        << int(c.flags) << " trusted " << c.trusted << " force " << c.force;
  }
}

TEST(EditMode, OnlyExactlyOneForces) {
  EXPECT_TRUE(EditMode::forcedBy("1"));
  for (const char* value : {"", "0", "true", "1 ", " 1", "11", "yes"})
    EXPECT_FALSE(EditMode::forcedBy(value)) << value;
  EXPECT_FALSE(EditMode::forcedBy(QByteArray()));
}
