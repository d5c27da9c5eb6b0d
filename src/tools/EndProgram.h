#pragma once
// Ends the program at once with the given exit status: no further event,
// timer tick or window runs. Standard streams are flushed; anything that must
// reach a file has to be written and closed before this is called.

[[noreturn]] void EndProgramNow(int status);
