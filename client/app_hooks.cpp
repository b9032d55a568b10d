/*
 * Keeps the installed screen table and self-test step in file-local variables, empty until set; a
 * later install replaces the earlier one.
 */
#include "client/app_hooks.h"

namespace tln {

namespace {

ScreenTable screens;
AppFn self_test = nullptr;

} // namespace

void install_screen_table(const ScreenTable& table)
{
    screens = table;
}

const ScreenTable& screen_table_installed()
{
    return screens;
}

void install_self_test(AppFn frame)
{
    self_test = frame;
}

AppFn self_test_installed()
{
    return self_test;
}

} // namespace tln
