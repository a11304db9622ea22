/*
 * Turns off debug messages for every logging category; other message levels are untouched.
 */
#include "app/logrules.h"

#include <QLoggingCategory>

void installQuietLogging() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); }
