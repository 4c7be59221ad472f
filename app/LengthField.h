// A length shown in a line edit in one of two units (millimetres or inches,
// centimetres or inches). Showing a value in the other unit rounds it to two
// decimals, so the text is never read back while it is still the one the
// program wrote: the exact value it was given stands for it. Only a text the
// user changed is read and converted.
#pragma once

#include <QString>

class QLineEdit;

class CLengthField {
public:
    // Writes `text` into the field; `value` (in the base unit) is what it stands for.
    void Show(QLineEdit* edit, const QString& text, double value);
    // Writes `value` (base unit) as "%5.2f" of the shown unit, `perUnit` base units each.
    void ShowIn(QLineEdit* edit, double value, double perUnit);
    // The field's value in the base unit: exact while the text is the one
    // shown, else the first `limit` characters of the text read as a number of
    // shown units.
    double Value(const QLineEdit* edit, double perUnit, int limit) const;
    // The same in shown units: what the user typed, or the exact value shown.
    double ShownValue(const QLineEdit* edit, double perUnit, int limit) const;

private:
    QString m_shown;       // the text last written by the program
    double m_value { 0 };  // base unit
};
