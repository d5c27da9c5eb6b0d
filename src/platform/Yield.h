#pragma once
// Sleeps about ms milliseconds while letting pending events run. Handlers
// that wait by polling call it; other handlers then run nested inside them.

void Yield(int ms);
