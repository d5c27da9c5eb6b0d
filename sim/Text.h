#pragma once
// Byte-text helpers of the simulator: the escaped form used on its console,
// the decoding of that form, and the cleaning of texts taken from a monitor
// before they are echoed to other monitors.

#include <QByteArray>
#include <QByteArrayView>

namespace sim {

// Bytes outside 0x20..0x7E are written as \xHH (two upper-case hex digits)
// and "\" as "\\"; everything else is kept.
QByteArray escapeBytes(QByteArrayView bytes);

// Reverse of escapeBytes: "\xHH" (either case) gives the byte HH and "\\"
// gives "\". A "\" that starts neither form is kept as it stands.
QByteArray unescapeBytes(QByteArrayView text);

// A text from a monitor made safe to put inside a message: "|" (the TCP
// delimiter, which would split the message) becomes the broken bar 0xA6;
// other control bytes become "?" except CR, LF and TAB when `keepLineBreaks`;
// the result is cut to `maxLength` bytes.
QByteArray cleanEcho(QByteArrayView text, qsizetype maxLength, bool keepLineBreaks);

}  // namespace sim
