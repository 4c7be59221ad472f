/*
 * Keeps the exact length beside the text written for it, so switching units back and forth loses
 * nothing until the user edits.
 */
#include "app/LengthField.h"

#include <QLineEdit>

#include "app/CardSettings.h"

void CLengthField::Show(QLineEdit* edit, const QString& text, double value)
{
    m_shown = text;
    m_value = value;
    if (edit)
        edit->setText(text);
}

void CLengthField::ShowIn(QLineEdit* edit, double value, double perUnit)
{
    Show(edit, QString::fromStdString(FormatDecimal(value / perUnit)), value);
}

double CLengthField::Value(const QLineEdit* edit, double perUnit, int limit) const
{
    // With 25.4 per unit, 100 shows as 3.94; reading that back would give 100.076, so the stored
    // 100 is returned instead.
    if (edit && edit->text() == m_shown)
        return m_value;
    return ShownValue(edit, perUnit, limit) * perUnit;
}

double CLengthField::ShownValue(const QLineEdit* edit, double perUnit, int limit) const
{
    if (!edit)
        return 0;
    if (edit->text() == m_shown)
        return m_value / perUnit;
    return StringToDouble(edit->text().left(limit).toLatin1().constData());
}
