#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace krb::test {

// A product table row: code, name, reading, price, in, out, seller code, name, abbreviation,
// then the audit columns.
QStringList productRow(const QString& code, const QString& name, const QString& reading,
                       const QString& price, const QString& seller = {},
                       const QString& sellerName = {}, const QString& sellerAbbr = {});

// The four products most tests start from: two of no seller, one of 山田, one of 鈴木.
QList<QStringList> sampleProducts();

}  // namespace krb::test
