#pragma once

#include "data/data_service.h"
#include "data/operation_context.h"
#include "service/client_settings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace krb {

// What the program needs of a connection to the application server: a data service that
// opens itself again when it finds itself closed (sending the usage entry) and answers
// service::kConnectionLost whenever the connection or the call fails.
class AppServerLink : public DataService
{
public:
    virtual bool open() = 0;
    virtual void setOperator(const Operator& op) = 0;
    // Called when the usage entry of a reconnection is refused with error rows.
    virtual void setUsageRefusedHandler(std::function<void()> handler) = 0;
};

// The [APPSVR] settings of the configuration file as the connection takes them, or the
// message that says why they cannot be used.
std::variant<ClientSettings, QString> ReadAppServerSettings(const QString& iniPath);

// The server-connection data module: the program's one connection to the application
// server. It is the data service of the server mode; until ConnectAppServer succeeded
// every request answers service::kConnectionLost.
class TdmlP100C : public DataService
{
public:
    using LinkFactory = std::function<std::unique_ptr<AppServerLink>(const ClientSettings&)>;

    TdmlP100C();  // connects through the remote data service
    explicit TdmlP100C(LinkFactory factory);
    ~TdmlP100C() override;

    // Reads the settings from iniPath and opens the connection. Gives the message to show
    // when that fails, empty once connected.
    QString ConnectAppServer(const QString& iniPath);
    bool connected() const { return m_link != nullptr; }

    // Who works: kept for the connection's usage entries, also before it is made.
    void setOperator(const Operator& op);
    void setUsageRefusedHandler(std::function<void()> handler);

    using DataService::call;
    int call(const QString& programId, const QString& operationCode, const DataPacket& input,
             QList<DataPacket>& results, DataPacket& errors) override;

    static QString connectFailedText();
    static QString settingsMissingText();
    // Shown when the usage entry of a reconnection is refused.
    static QString usageRefusedText();

private:
    LinkFactory m_factory;
    std::unique_ptr<AppServerLink> m_link;
    Operator m_operator;
    std::function<void()> m_usageRefused;
};

}  // namespace krb
