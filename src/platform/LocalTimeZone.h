#pragma once
// The C library reads the local time zone afresh on every local time it is
// asked for (a stat of /etc/localtime each time) unless TZ names the zone.
// The monitor asks for the local time with many messages (link load, every
// alarm line), so, when TZ is not set, it names the system's own zone file:
// the same zone, read once. A change of the system's zone while the monitor
// runs then shows at its next start; daylight saving changes are in the file
// and show as always.

// Sets TZ to ":/etc/localtime" when TZ is unset and that file exists.
// Call before any thread starts (it changes the environment).
void PinLocalTimeZone();
