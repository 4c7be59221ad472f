/*
 * Converts between code-page bytes and Qt strings, going through UTF-8 in both directions.
 */
#include "platform/dialogs/Text.h"

#include "platform/codepage/CodePage.h"

QString DecodeAnsiText(const std::string& bytes, int codePage)
{
    return QString::fromStdString(DecodeToUtf8(codePage, bytes));
}

std::string EncodeAnsiText(const QString& text, int codePage)
{
    return EncodeFromUtf8(codePage, text.toStdString());
}
