// The pad test's and the extras' scratch values, which a run keeps for the
// whole process. Only tests start them over: each test stands for a fresh
// process.
#pragma once

namespace tln::autotest {

void forget_pad_statics();

} // namespace tln::autotest
