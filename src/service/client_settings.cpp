#include "service/client_settings.h"

#include "platform/password_hash.h"

#include <QHostAddress>
#include <QStringList>

namespace krb {

std::optional<QByteArray> secretKey(const QString& storedForm)
{
    const QString form = storedForm.trimmed();
    if (!password::isWellFormed(form)) return std::nullopt;
    const auto hash = QByteArray::fromBase64Encoding(form.section(u'$', 3, 3).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!hash) return std::nullopt;
    return *hash;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace krb
