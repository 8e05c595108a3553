// The announcer's pace on the fake backend, whose clock moves only when the test says: the
// alarm for what waits is due exactly a gap after the latest announcement, and none is set
// while no assistive technology listens. AccessibilityTest meets the same rules through Qt.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/a11y/Announcer.h"
#include "tests/support/FakeBackend.h"

namespace {

using namespace std::chrono_literals;
using platform::TAnnouncer;
using platform::TClock;
using testsupport::FakeBackend;

class AnnouncerRules : public testing::Test {
 protected:
  AnnouncerRules() {
    FBackend.Listening = true;
    FAnnouncer.SetMinimumGap(200ms);
  }
  FakeBackend::Alarm& Gap() { return *FBackend.Alarms().at(0); }

  FakeBackend FBackend;
  TAnnouncer FAnnouncer{nullptr};
};

TEST_F(AnnouncerRules, WhatWaitsIsSaidAGapAfterTheLatestAnnouncement) {
  ASSERT_EQ(FBackend.Alarms().size(), 1u);
  const TClock::time_point start = FBackend.Now();
  FAnnouncer.Announce("Image 2 sur 8");
  EXPECT_EQ(FAnnouncer.Said(), "Image 2 sur 8");
  EXPECT_FALSE(Gap().Due.has_value());

  FBackend.Advance(50ms);
  FAnnouncer.Announce("Image 3 sur 8");
  FBackend.Advance(30ms);
  FAnnouncer.Announce("Image 4 sur 8");
  EXPECT_EQ(FAnnouncer.Said(), "Image 2 sur 8");
  EXPECT_EQ(FAnnouncer.Waiting(), "Image 4 sur 8") << "the newer one replaces what waits";
  ASSERT_TRUE(Gap().Due.has_value());
  EXPECT_EQ(*Gap().Due, start + 200ms);
  EXPECT_EQ(Gap().Arms, 1) << "a second announcement set the alarm again";

  FBackend.GoOff(Gap());
  EXPECT_EQ(FAnnouncer.Said(), "Image 4 sur 8");
  EXPECT_EQ(FAnnouncer.Waiting(), "");
  EXPECT_TRUE(FAnnouncer.Visible());

  // The gap counts from what was said last: from the alarm's time now.
  FBackend.Advance(199ms);
  FAnnouncer.Announce("Image 5 sur 8");
  EXPECT_EQ(*Gap().Due, start + 400ms);
  // Said at once, it drops what waits, and the alarm with it.
  FAnnouncer.AnnounceNow("Image 6 sur 8");
  EXPECT_EQ(FAnnouncer.Said(), "Image 6 sur 8");
  EXPECT_EQ(FAnnouncer.Waiting(), "");
  EXPECT_FALSE(Gap().Due.has_value());

  FBackend.Advance(200ms);
  FAnnouncer.Announce("Image 7 sur 8");
  EXPECT_EQ(FAnnouncer.Said(), "Image 7 sur 8") << "a gap gone by holds nothing back";
}

TEST_F(AnnouncerRules, WithNoOneListeningNothingWaitsAndNoAlarmIsSet) {
  FBackend.Listening = false;
  for (const char* text : {"Image 2 sur 8", "Image 3 sur 8", "Image 4 sur 8"}) {
    FAnnouncer.Announce(text);
    EXPECT_EQ(FAnnouncer.Said(), text);
    EXPECT_EQ(FAnnouncer.AccessibleName(), text);
    EXPECT_EQ(FAnnouncer.Waiting(), "");
  }
  EXPECT_EQ(Gap().Arms, 0);
}

}  // namespace
