// Names shared by the menus, the server and the service documents: staff
// roles and titles, client platforms, report reasons and the grade letter of
// a score. Constant texts; any thread.
#pragma once

#include <cstdint>

namespace tln {

// Roles: 0 Player, 1 Moderator, 2 Game Master, 3 Server Admin, 4 Owner.
const char* global_role_name(int role);   // "Player" outside 1..4
const char* global_staff_title(int role); // "Player" outside 1..3
const char* platform_name(int platform);  // "?" outside 0..3
const char* report_reason_name(int reason); // "Other" outside 0..4
const char* grade_letter(int score);

} // namespace tln
