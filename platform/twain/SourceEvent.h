// How a source's message reaches the program: a Qt event posted to the
// application object, taken from the queue by the program's scanner event
// loop (TwainGetMessage) and handed back to the source to be recognised.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include "platform/twain/Twain.h"

constexpr QEvent::Type kTwainSourceEventType = static_cast<QEvent::Type>(QEvent::User + 0x0A51);

class TwainSourceEvent : public QEvent {
public:
    explicit TwainSourceEvent(const TW_WINDOWMESSAGE& message)
        : QEvent(kTwainSourceEventType)
        , message(message)
    {
    }
    TW_WINDOWMESSAGE message;
};

inline void PostTwainSourceMessage(const TW_WINDOWMESSAGE& message)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new TwainSourceEvent(message));
}
