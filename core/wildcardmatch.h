#ifndef WILDCARDMATCH_H
#define WILDCARDMATCH_H

#include <QString>
#include <QStringList>

// Wildcard filters ("*.tif", "a_??[0-9]*") matched against file names as
// QDir::match matches them: without regard to case (Unicode's simple case
// folding, so k, K and the Kelvin sign are one letter), '*' any run of
// characters but '/', '?' one character (a code point) but '/', "[...]" one
// of a set ("[!...]" and "[^...]" any but those; "a-c" a range; a ']' right
// after the opening or the '!' is one of the set), anything else itself. A
// filter that Qt turns into no valid expression (a set without its ']', a
// range out of order, '/' inside a set, half a surrogate pair) matches
// nothing.
//
// Matching allocates nothing and backtracks to the last '*' alone: at most
// name x filter steps. POSIX brackets ("[:", "[.", "[=") and "[^]", and names
// that hold '/' (no file name does), are left to QDir::match itself.
class WildcardMatch
{
public:
    // Whether name matches any of filters (none: false).
    static bool matches(const QStringList &filters, const QString &name);
    static bool matches(const QString &filter, const QString &name);
};

#endif
