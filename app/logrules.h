// What the viewer writes to the terminal by default.
#pragma once

// Debug lines are for developers and stay off unless QT_LOGGING_RULES asks for them (Qt applies
// that variable after these rules); warnings always show.
void installQuietLogging();
