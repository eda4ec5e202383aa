#include "report_model/band_event.h"

namespace krb {

// An unknown name is a mistake in the report form: it asserts in debug builds and changes
// nothing in release builds.

QString BandEvent::text(const QString& name) const
{
    Q_ASSERT_X(m_state.texts.contains(name), "BandEvent::text", qPrintable(name));
    return m_state.texts.value(name);
}

void BandEvent::setText(const QString& name, const QString& text)
{
    const auto it = m_state.texts.find(name);
    Q_ASSERT_X(it != m_state.texts.end(), "BandEvent::setText", qPrintable(name));
    if (it != m_state.texts.end()) *it = text;
}

int BandEvent::penWidth(const QString& name) const
{
    Q_ASSERT_X(m_state.penWidths.contains(name), "BandEvent::penWidth", qPrintable(name));
    return m_state.penWidths.value(name);
}

void BandEvent::setPenWidth(const QString& name, int width)
{
    const auto it = m_state.penWidths.find(name);
    Q_ASSERT_X(it != m_state.penWidths.end(), "BandEvent::setPenWidth", qPrintable(name));
    if (it != m_state.penWidths.end()) *it = width;
}

}  // namespace krb
