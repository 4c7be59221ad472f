/*
 * Wraps a Qt line edit in a child window of the program. Text set before Create waits in m_text
 * and fills the field once it exists. From then on reading asks the field, because what the user
 * types never reaches m_text.
 */
#include "platform/window/Edit.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstring>

CEdit::CEdit() = default;

CEdit::~CEdit() = default;  // the field goes with the window's widget

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_id = id;
    if (!CreateEx(0, 0, "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                  parent))
        return FALSE;
    m_edit = new QLineEdit(GetSafeWidget());
    m_edit->setGeometry(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    m_edit->setText(QString::fromLocal8Bit(m_text.c_str()));
    m_edit->show();
    return TRUE;
}

void CEdit::SetWindowText(const std::string& text)
{
    m_text = text;
    if (m_edit)
        m_edit->setText(QString::fromLocal8Bit(text.c_str()));
}

std::string CEdit::GetWindowText() const
{
    return m_edit ? m_edit->text().toLocal8Bit().toStdString() : m_text;
}

int CEdit::GetWindowText(char* buffer, int maxCount) const
{
    if (!buffer || maxCount <= 0)
        return 0;
    const std::string text = GetWindowText();
    // One byte is kept for the terminator: "abcdef" with maxCount 4 copies "abc" and returns 3.
    const int count = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxCount - 1)));
    std::memcpy(buffer, text.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
    return count;
}
