/*
 * Drives the per-frame input state by hand, without a window or device. Setters record the current
 * state and the presses made since the last end_frame, queries read both, and end_frame starts the
 * next frame, so the order of calls around it decides what each test sees.
 */
#include "eng/input/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using eng::input::Input;

TEST(InputState, PressAndReleaseInsideOneFrameStillCountsAsPressed)
{
    Input in;
    in.set_key(87, true);
    // The release clears keys but not went_down, which lasts until end_frame. A quick tap is
    // therefore not lost.
    in.set_key(87, false);
    EXPECT_EQ(in.keys[87], 0);
    EXPECT_EQ(in.went_down[87], 1);
    EXPECT_EQ(in.first_pressed(), 87);
    in.end_frame();
    EXPECT_EQ(in.first_pressed(), 0);
    EXPECT_EQ(in.went_down[87], 0);
}

TEST(InputState, HeldKeyIsPressedOnlyInItsFirstFrame)
{
    Input in;
    in.set_key(65, true);
    EXPECT_EQ(in.first_pressed(), 65);
    in.end_frame();
    in.set_key(65, true); // a repeat
    EXPECT_EQ(in.keys[65], 1);
    EXPECT_EQ(in.went_down[65], 0);
    EXPECT_EQ(in.first_pressed(), 0);
}

TEST(InputState, CodesOutsideTheirRangesChangeNothing)
{
    Input in, untouched;
    in.set_key(300, true);
    // 256 is a mouse button's code, and set_key refuses it.
    in.set_key(256, true);
    in.set_key(-1, true);
    in.set_mouse_button(5, true);
    in.set_mouse_button(-1, true);
    // Comparing whole objects also catches a stray write to a neighbouring field.
    EXPECT_EQ(std::memcmp(&in, &untouched, sizeof in), 0);
    EXPECT_FALSE(in.any_activity());
}

TEST(InputState, FirstPressedTakesKeysBeforeMouseButtonsInAscendingOrder)
{
    Input in;
    in.set_mouse_button(0, true);
    in.set_key(87, true);
    EXPECT_EQ(in.first_pressed(), 87);
    Input mouse;
    mouse.set_mouse_button(3, true);
    // Set last, yet it wins: button 1 reports as 256 + 1 = 257, ahead of button 3.
    mouse.set_mouse_button(1, true);
    EXPECT_EQ(mouse.first_pressed(), 257);
    // Code 0 is no key and never counts.
    Input zero;
    zero.set_key(0, true);
    EXPECT_EQ(zero.first_pressed(), 0);
}

TEST(InputState, ReleaseAllLetsAHeldKeyReadReleasedNextFrame)
{
    Input in;
    in.set_key(87, true);
    in.set_mouse_button(2, true);
    in.wheel = 1;
    in.end_frame();
    in.wheel = 2;
    in.motion_x = 3;
    // Only the current state is cleared. The previous state must stay so that the change from held
    // to released can be seen.
    in.release_all();
    EXPECT_EQ(in.keys[87], 0);
    EXPECT_EQ(in.buttons[2], 0);
    EXPECT_EQ(in.previous_keys[87], 1); // kept
    EXPECT_EQ(in.wheel, 2);
    EXPECT_EQ(in.motion_x, 3);
    in.end_frame();
    EXPECT_EQ(in.keys[87], 0);
    EXPECT_EQ(in.first_pressed(), 0);
}

TEST(InputState, EndFrameClearsMotionAndWheelAndActivityFollowsThem)
{
    Input in;
    EXPECT_FALSE(in.any_activity());
    // Negative movement counts as activity too.
    in.motion_y = -2;
    EXPECT_TRUE(in.any_activity());
    in.end_frame();
    in.wheel = -1;
    EXPECT_TRUE(in.any_activity());
    in.end_frame();
    EXPECT_EQ(in.wheel, 0);
    EXPECT_EQ(in.motion_y, 0);
    EXPECT_FALSE(in.any_activity());
    in.set_mouse_button(4, true);
    EXPECT_TRUE(in.any_activity());
}

} // namespace
