#include "app_core/param_file.h"

#include "platform/sjis.h"
#include "platform/text_trim.h"
#include "app_core/app_state.h"

#include <QFile>

#include <array>

namespace krb::paramfile {

namespace {

constexpr int kSettings = 11;
constexpr char kSeparator = ':';

// The remembered choices in the order the record holds them (field 1 to 6).
template <typename State>
auto choices(State& s)
{
    return std::array{&s.PrnMode, &s.PrnName, &s.CurShusaiNM,
                      &s.CurTantoCD, &s.CurTantoNM, &s.CurTantoRyakusyo};
}

}  // namespace

QString accessFailedText()
{
    return QStringLiteral("パラメータ設定ファイルアクセス失敗。");
}

QByteArray record(const AppState& state)
{
    QByteArray out;
    for (const QString& setting : state.HyojiSettei) out += toSjis(setting) + ',';
    for (const QString* value : choices(state))
        out += kSeparator + toSjis(trimBlanks(*value));
    out += kSeparator;
    out += '\r';
    return out;
}

void parse(const QByteArray& bytes, AppState& state)
{
    // The file is scanned as if read into a zero-filled buffer.
    const QByteArray data = bytes.left(kReadLimit);
    auto byteAt = [&](qsizetype i) { return i < data.size() ? data[i] : '\0'; };

    QStringList settings;
    for (int n = 0; n < kSettings; ++n) {
        QByteArray two;
        two.append(byteAt(3 * n)).append(byteAt(3 * n + 1));
        const QString setting = fromSjis(two);
        settings << (trimBlanks(setting).isEmpty() ? QStringLiteral("00") : setting);
    }

    // Field f collects the bytes while the switch is on; a ":" turns it on and a ":" ahead
    // turns it off and moves to the next field. Field 0 and fields past 6 are dropped.
    std::array<QByteArray, 7> fields;
    int f = 0;
    bool on = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (on && f < int(fields.size())) fields[f] += data[i];
        if (data[i] == kSeparator) on = true;
        if (byteAt(i + 1) == kSeparator) {
            on = false;
            ++f;
        }
    }

    state.HyojiSettei = settings;
    const auto targets = choices(state);
    for (size_t k = 0; k < targets.size(); ++k) *targets[k] = fromSjis(fields[k + 1]);
}

bool write(const AppState& state, const QString& path)
{
    if (path.isEmpty()) return false;
    if (QFile::exists(path) && !QFile::remove(path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const QByteArray bytes = record(state);
    if (file.write(bytes) != bytes.size()) return false;
    return file.flush() && file.error() == QFileDevice::NoError;
}

bool read(const QString& path, AppState& state)
{
    if (path.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (QFile::exists(path)) return false;
        if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) return false;
    }
    const QByteArray bytes = file.read(kReadLimit);
    if (file.error() != QFileDevice::NoError) return false;
    parse(bytes, state);
    return true;
}

}  // namespace krb::paramfile
