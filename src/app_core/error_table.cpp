/*
 * Builds the shared error table of code and message rows and reads it back for display. AddError
 * appends one posted row, AddReturnedErrors copies a returned packet's rows through it, and
 * ClassifyErrors walks the table from the first row to pick the class and message.
 */
#include "app_core/error_table.h"

#include "data/schema.h"
#include "platform/text_trim.h"

namespace krb {

namespace {

const QString kCode = schema::errors::ErrorCD;
const QString kMessage = schema::errors::ErrorMsg;

}  // namespace

FieldDefs errorTableFields()
{
    return {FieldDef::text(kCode, 10), FieldDef::text(kMessage, 512)};
}

TdmlComERR::TdmlComERR() : cdsError(QStringLiteral("cdsError"), errorTableFields())
{
    cdsError.CreateDataSet();
}

void AddError(ClientTable& table, const QString& code, const QString& message)
{
    table.Append();
    table.FieldByName(kCode).SetAsString(code);
    table.FieldByName(kMessage).SetAsString(message);
    table.Post();
}

void AddReturnedErrors(ClientTable& table, const DataPacket& returned)
{
    ClientTable rows;
    rows.SetData(returned);
    const Field code = rows.FindField(kCode);
    const Field message = rows.FindField(kMessage);
    // Both fields must exist in the returned packet; a packet with only one of them adds no rows.
    if (!code.isValid() || !message.isValid()) return;
    for (rows.First(); !rows.Eof(); rows.Next())
        AddError(table, code.AsString(), message.AsString());
}

QString noErrorMessageText()
{
    return QStringLiteral("エラーメッセージ内容がセットされていない。");
}

QString ClassifyErrors(ClientTable& table, QString* message)
{
    QString errorClass;
    QString text;
    if (table.Active()) {
        const Field code = table.FieldByName(kCode);
        const Field msg = table.FieldByName(kMessage);
        for (table.First(); !table.Eof(); table.Next()) {
            // Only the first three characters after trimming decide the class, so " ora-01017"
            // counts as a database error.
            const QString prefix = trimBlanks(code.AsString()).left(3).toUpper();
            text = trimBlanks(msg.AsString());
            if (prefix == QLatin1String("ORA")) {
                errorClass = QStringLiteral("3");
                break;
            }
            if (prefix == QLatin1String("SYS")) {
                errorClass = QStringLiteral("2");
                break;
            }
            errorClass = QStringLiteral("1");
            // A row is edited only when trimming changed its message, so an already trimmed table
            // is left untouched.
            if (msg.AsString() != text) {
                table.Edit();
                msg.SetAsString(text);
                table.Post();
            }
        }
        if (table.RecordCount() > 0) table.First();
    }
    // With rows, class "1" clears the text, while "2" or "3" keep the message of the row where the
    // walk stopped.
    if (errorClass.isEmpty()) text = noErrorMessageText();
    else if (errorClass == QLatin1String("1")) text.clear();
    if (message) *message = text;
    return errorClass;
}

}  // namespace krb
