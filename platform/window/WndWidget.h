// The Qt side of a window: turns Qt's events into the window's messages.
#pragma once

#include <QWidget>

class CWnd;

class CWndWidget final : public QWidget {
public:
    CWndWidget(CWnd* wnd, QWidget* parent, Qt::WindowFlags flags);
    void Detach() { m_wnd = nullptr; }
    CWnd* Wnd() const { return m_wnd; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool Dispatch(QEvent* event);
    bool MouseMessage(QEvent* event);
    CWnd* m_wnd;
};

// A posted window message, delivered in the order of posting.
class PostedMessageEvent final : public QEvent {
public:
    static QEvent::Type EventType();
    PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType())
        , message(message)
        , wParam(wParam)
        , lParam(lParam)
    {
    }
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
