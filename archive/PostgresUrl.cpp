// libpq's URI form, parsed by hand: QUrl refuses some of what libpq accepts (a user with no host
// for the default socket, several hosts, a percent-encoded socket path as the host).
#include "archive/PostgresUrl.h"

#include <QUrl>

#include <algorithm>
#include <cctype>

namespace {

bool decode(const QString& in, QString& out)
{
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != QLatin1Char('%'))
            continue;
        // Each '%' must be followed by two hex digits: "50%" and "%4G" are both rejected before
        // any decoding.
        if (i + 2 >= in.size() || !isxdigit(in[i + 1].toLatin1()) || !isxdigit(in[i + 2].toLatin1()))
            return false;
        if (in[i + 1] == QLatin1Char('0') && in[i + 2] == QLatin1Char('0'))
            return false;  // a zero byte would end the value inside libpq
    }
    // Decodes the whole value as UTF-8 once every escape has been checked; "a%2Fb" becomes "a/b".
    out = QUrl::fromPercentEncoding(in.toUtf8());
    // Encoded or not, ';' cannot reach the driver (it would become a space there).
    return !out.contains(QLatin1Char(';'));
}

// A conninfo value in single quotes; ';' cannot be passed, Qt's driver turns it into a space.
QString quoted(QString value)
{
    // Backslashes are doubled before quotes are escaped. In the other order, the backslash added
    // for a quote would be doubled too. For example, it's becomes 'it\'s'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

bool validKeyword(const QString& key)
{
    // Keys are limited to ASCII letters, digits and '_', so a key cannot carry '=', a space or a
    // quote into the conninfo string.
    if (key.isEmpty())
        return false;
    for (QChar c : key)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return false;
    return true;
}

bool parsePort(const QString& text, int& port)
{
    bool ok = false;
    const int p = text.toInt(&ok);
    // toInt would accept a leading '+', so it is refused here explicitly. The range is 1 to 65535.
    if (!ok || p < 1 || p > 65535 || text.startsWith(QLatin1Char('+')))
        return false;
    port = p;
    return true;
}

PostgresUrl invalid(const QString& why)
{
    PostgresUrl u;
    u.error = why;
    return u;
}

}  // namespace

bool isPostgresUrl(const QString& location)
{
    // Either scheme is accepted, in any letter case.
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

PostgresUrl parsePostgresUrl(const QString& url)
{
    if (!isPostgresUrl(url))
        return invalid(QStringLiteral("does not begin with postgresql://"));
    // Checked on the raw text; decode also checks the decoded text, so an encoded ';' is caught as
    // well.
    if (url.contains(QLatin1Char(';')))
        return invalid(QStringLiteral("';' cannot be passed to the PostgreSQL driver"));
    QString rest = url.mid(url.indexOf(QLatin1String("://")) + 3);

    QString query;
    // The query is cut off at the first '?' before the path is looked for, so a '/' in the query
    // is not taken for the path. For example, "u@h:5432/db?x=1" gives query "x=1", path "db" and
    // "u@h:5432".
    if (const int q = rest.indexOf(QLatin1Char('?')); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString path;
    if (const int s = rest.indexOf(QLatin1Char('/')); s >= 0) {
        path = rest.mid(s + 1);
        rest.truncate(s);
    }

    PostgresUrl u;
    QString hostPart = rest;
    // The last '@' splits off the user info. The user ends at the first ':', so the password may
    // itself contain ':'.
    if (const int at = rest.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString userInfo = rest.left(at);
        hostPart = rest.mid(at + 1);
        const int colon = userInfo.indexOf(QLatin1Char(':'));
        if (!decode(colon >= 0 ? userInfo.left(colon) : userInfo, u.user) ||
            (colon >= 0 && !decode(userInfo.mid(colon + 1), u.password)))
            return invalid(QStringLiteral("malformed percent-encoding in the user or password"));
    }

    // host[:port] or [v6]:port, comma-separated for a fail-over list.
    QStringList hosts, ports;
    // With no host part, no host is set and libpq's default applies.
    if (!hostPart.isEmpty()) {
        for (const QString& entry : hostPart.split(QLatin1Char(','))) {
            QString host = entry, port;
            // A bracketed IPv6 host may be followed only by ":port"; otherwise the last ':' splits
            // host from port, so "h:5432" gives h and 5432.
            if (entry.startsWith(QLatin1Char('['))) {
                const int close = entry.indexOf(QLatin1Char(']'));
                if (close < 0)
                    return invalid(QStringLiteral("unterminated [ in the host"));
                host = entry.mid(1, close - 1);
                const QString after = entry.mid(close + 1);
                if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
                    return invalid(QStringLiteral("unexpected text after ] in the host"));
                port = after.mid(1);
            } else if (const int colon = entry.lastIndexOf(QLatin1Char(':')); colon >= 0) {
                host = entry.left(colon);
                port = entry.mid(colon + 1);
            }
            QString decoded;
            // Decoding lets a socket path be given as the host, for example "%2Ftmp" becomes
            // "/tmp".
            if (!decode(host, decoded))
                return invalid(QStringLiteral("malformed percent-encoding in the host"));
            int number = 0;
            // An empty port is allowed and leaves the default.
            if (!port.isEmpty() && !parsePort(port, number))
                return invalid(QStringLiteral("invalid port \"%1\"").arg(port));
            hosts << decoded;
            ports << port;
        }
    }
    // A single host fills host and port directly; its port was already checked above. Several
    // hosts go to libpq as comma lists, with empty ports kept so positions match: "a:1,b" gives
    // host 'a,b' and port '1,'.
    if (hosts.size() == 1) {
        u.host = hosts.first();
        if (!ports.first().isEmpty())
            parsePort(ports.first(), u.port);
    } else if (hosts.size() > 1) {
        u.options << QStringLiteral("host=") + quoted(hosts.join(QLatin1Char(',')));
        u.options << QStringLiteral("port=") + quoted(ports.join(QLatin1Char(',')));
    }

    // An empty path decodes to an empty database name.
    if (!decode(path, u.database))
        return invalid(QStringLiteral("malformed percent-encoding in the database name"));

    if (!query.isEmpty()) {
        for (const QString& item : query.split(QLatin1Char('&'))) {
            const int eq = item.indexOf(QLatin1Char('='));
            // eq <= 0 rejects both an item with no '=' and one with an empty key.
            if (eq <= 0)
                return invalid(QStringLiteral("parameter \"%1\" has no value").arg(item));
            QString key, value;
            if (!decode(item.left(eq), key) || !decode(item.mid(eq + 1), value))
                return invalid(QStringLiteral("malformed percent-encoding in parameter \"%1\"").arg(item));
            if (!validKeyword(key))
                return invalid(QStringLiteral("invalid parameter name \"%1\"").arg(key));
            // With several hosts, a host or port parameter is not applied here but passed on as a
            // plain option. Later parameters override the URL's parts; for example, dbname
            // overrides the path.
            if (key == QLatin1String("host") && hosts.size() <= 1) {
                u.host = value;
            } else if (key == QLatin1String("port") && hosts.size() <= 1) {
                if (!parsePort(value, u.port))
                    return invalid(QStringLiteral("invalid port \"%1\"").arg(value));
            } else if (key == QLatin1String("user")) {
                u.user = value;
            } else if (key == QLatin1String("password")) {
                u.password = value;
            } else if (key == QLatin1String("dbname")) {
                u.database = value;
            } else if (key == QLatin1String("ssl") && value == QLatin1String("true")) {
                u.options << QStringLiteral("sslmode='require'");
            } else {
                u.options << key + QLatin1Char('=') + quoted(value);
            }
        }
    }
    u.valid = true;
    return u;
}

QString postgresUrlForDisplay(const QString& url)
{
    QString out = url;
    const int scheme = out.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return out;
    // The authority ends at the first '/' or '?' after the scheme, so an '@' in the path or query
    // is not taken for the user's.
    const int authorityEnd = [&] {
        int end = out.size();
        for (QChar stop : {QLatin1Char('/'), QLatin1Char('?')})
            if (const int i = out.indexOf(stop, scheme + 3); i >= 0)
                end = std::min(end, i);
        return end;
    }();
    const int at = out.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at > scheme) {
        const int colon = out.indexOf(QLatin1Char(':'), scheme + 3);
        if (colon >= 0 && colon < at)
            out.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    }
    const int q = out.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        // A password given as a query parameter is masked too, and the other parameters keep their
        // order.
        QStringList items = out.mid(q + 1).split(QLatin1Char('&'));
        for (QString& item : items)
            if (item.startsWith(QLatin1String("password=")))
                item = QStringLiteral("password=***");
        out = out.left(q + 1) + items.join(QLatin1Char('&'));
    }
    return out;
}
