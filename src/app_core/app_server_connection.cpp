/*
 * Reads the [APPSVR] settings and holds the program's one connection to the application server.
 * ReadAppServerSettings checks HOST, PORT, SECRET and the optional TLSCERT, and gives either the
 * settings or the message to show. ConnectAppServer turns those settings into a link through the
 * factory (a RemoteLink over RemoteDataService by default) and hands it the stored operator and a
 * forwarder for usage refusals. It keeps the link only when it opens; until then every call
 * answers kConnectionLost.
 */
#include "app_core/app_server_connection.h"

#include "app_core/common_routines.h"
#include "app_core/startup_config.h"
#include "service/client_settings.h"
#include "service/remote_data_service.h"

#include <QRegularExpression>

namespace krb {

namespace {

// All four keys are read from this one section.
const QString kSection = QStringLiteral("APPSVR");

// Whether host is written as an address: IPv4 in four decimal parts, or IPv6 (hex groups
// and colons). A host that starts with a digit must be one; it is never looked up.
bool isAddressText(const QString& host)
{
    static const QRegularExpression ipv4(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    const QRegularExpressionMatch m = ipv4.match(host);
    if (m.hasMatch()) {
        for (int i = 1; i <= 4; ++i)
            if (m.captured(i).toInt() > 255) return false;
        return true;
    }
    // The IPv6 test is loose: "1::2" passes, while "12.3" fails because it is neither four parts
    // nor has a colon.
    return host.contains(QLatin1Char(':')) && ipv6.match(host).hasMatch();
}

// The remote data service as the data module holds it.
class RemoteLink : public AppServerLink
{
public:
    explicit RemoteLink(const ClientSettings& settings) : m_service(settings) {}

    bool open() override { return m_service.open(); }
    void setOperator(const Operator& op) override { m_service.setOperator(op); }
    void setUsageRefusedHandler(std::function<void()> handler) override
    {
        m_service.setUsageRefusedHandler(std::move(handler));
    }
    int call(const QString& programId, const QString& operationCode, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override
    {
        return m_service.call(programId, operationCode, input, results, errors);
    }

private:
    RemoteDataService m_service;
};

}  // namespace

std::variant<ClientSettings, QString> ReadAppServerSettings(const QString& iniPath)
{
    ClientSettings settings;
    const IniValue host = ReadIniValue(iniPath, kSection, QStringLiteral("HOST"));
    // A HOST that is missing or only blanks gives the settings-missing message.
    if (!host.found || host.value.trimmed().isEmpty()) return TdmlP100C::settingsMissingText();
    settings.host = host.value.trimmed();
    // A host that starts with a digit is a numeric address; anything else is a name.
    if (settings.host.front().isDigit() && !isAddressText(settings.host))
        return TdmlP100C::connectFailedText();

    const IniValue port = ReadIniValue(iniPath, kSection, QStringLiteral("PORT"));
    const std::optional<int> number = config::integerValue(port.value);
    // PORT text that is not an integer gives a message naming that text. A valid integer outside
    // 1–65535 gives the connect-failed message instead.
    if (!number) return config::notAnIntegerText(port.value);
    if (*number <= 0 || *number > 65535) return TdmlP100C::connectFailedText();
    settings.port = quint16(*number);

    const IniValue secret = ReadIniValue(iniPath, kSection, QStringLiteral("SECRET"));
    // A SECRET that is absent, or one that secretKey rejects, counts as missing settings.
    const std::optional<QByteArray> key =
        secret.found ? secretKey(secret.value) : std::optional<QByteArray>();
    if (!key) return TdmlP100C::settingsMissingText();
    settings.key = *key;

    const IniValue certificate = ReadIniValue(iniPath, kSection, QStringLiteral("TLSCERT"));
    // TLSCERT is optional; when absent, certificatePath keeps its default.
    if (certificate.found) settings.certificatePath = config::configuredPath(certificate.value);
    return settings;
}

TdmlP100C::TdmlP100C()
    : TdmlP100C([](const ClientSettings& settings) -> std::unique_ptr<AppServerLink> {
          return std::make_unique<RemoteLink>(settings);
      })
{
}

TdmlP100C::TdmlP100C(LinkFactory factory) : m_factory(std::move(factory)) {}

TdmlP100C::~TdmlP100C() = default;

QString TdmlP100C::ConnectAppServer(const QString& iniPath)
{
    // Any previous link is dropped first, so a failed reconnection leaves connected() false and
    // calls answer kConnectionLost.
    m_link.reset();
    const std::variant<ClientSettings, QString> read = ReadAppServerSettings(iniPath);
    if (const QString* failure = std::get_if<QString>(&read)) return *failure;
    std::unique_ptr<AppServerLink> link = m_factory(std::get<ClientSettings>(read));
    if (!link) return connectFailedText();
    link->setOperator(m_operator);
    // The lambda reads m_usageRefused when it fires, so a handler set after connecting is still
    // reached, and an empty one is skipped. The link is owned by this object, so the captured
    // pointer outlives it.
    link->setUsageRefusedHandler([this] {
        if (m_usageRefused) m_usageRefused();
    });
    // On failure the unopened link is destroyed here, together with the local unique_ptr.
    if (!link->open()) return connectFailedText();
    m_link = std::move(link);
    return {};
}

void TdmlP100C::setOperator(const Operator& op)
{
    // Kept so that a later ConnectAppServer hands it to the new link; an existing link gets it at
    // once.
    m_operator = op;
    if (m_link) m_link->setOperator(op);
}

void TdmlP100C::setUsageRefusedHandler(std::function<void()> handler)
{
    m_usageRefused = std::move(handler);
}

int TdmlP100C::call(const QString& programId, const QString& operationCode,
                    const DataPacket& input, QList<DataPacket>& results, DataPacket& errors)
{
    // With no link the server is not contacted at all.
    if (!m_link) return service::kConnectionLost;
    return m_link->call(programId, operationCode, input, results, errors);
}

QString TdmlP100C::connectFailedText()
{
    return QStringLiteral("アプリケーションサーバーとの接続に失敗しました。");
}

QString TdmlP100C::settingsMissingText()
{
    return config::userMissingText();
}

QString TdmlP100C::usageRefusedText()
{
    return QStringLiteral("オラクルデータベースエラー発生");
}

}  // namespace krb
