/*
 * Carries a picture from its source to the caller in one form, the 24-bit packed block that
 * CPictureInbox holds. A table of runners, filled by SetAcquisitionDialog, decides which sources
 * can run and which buttons CreateSourceButtons makes usable, so runners must be registered before
 * the buttons are created. What a runner delivers goes to the owner window, which passes it to
 * CPictureInbox::Receive; CheckAcquiredPicture then judges it before the block is released.
 */
#include "screens/library/ImageSourcePictures.h"

#include <QFileDialog>
#include <QWidget>
#include <array>
#include <cstdlib>

#include "acquire/PictureImport.h"
#include "app/CardApp.h"
#include "app/MessageDialogs.h"
#include "app/Messages.h"
#include "imaging/GvDibDecoder.h"
#include "screens/parts/ScreenParts.h"

namespace {

constexpr int kErrorPictureUnreadable = 10;  // "The picture cannot be read."

std::array<AcquisitionDialogRunner, kSourceCount>& Runners()
{
    static std::array<AcquisitionDialogRunner, kSourceCount> runners;
    return runners;
}

std::function<std::string()>& FileHook()
{
    static std::function<std::string()> hook;
    return hook;
}

}  // namespace

void SetAcquisitionDialog(int source, AcquisitionDialogRunner runner)
{
    // An empty runner is stored too and makes the source unavailable again.
    if (source >= 0 && source < kSourceCount)
        Runners()[static_cast<size_t>(source)] = std::move(runner);
}

bool HasAcquisitionDialog(int source)
{
    return source >= 0 && source < kSourceCount && Runners()[static_cast<size_t>(source)];
}

bool HasAnyAcquisitionDialog()
{
    for (int s = 0; s < kSourceCount; ++s) {
        if (HasAcquisitionDialog(s))
            return true;
    }
    return false;
}

int RunAcquisitionDialog(int source, CWnd* owner)
{
    if (!HasAcquisitionDialog(source))
        return -1;
    // A copy: the dialog may replace the registration while it runs.
    AcquisitionDialogRunner runner = Runners()[static_cast<size_t>(source)];
    return runner(owner);
}

void SetPictureFileHookForTesting(std::function<std::string()> hook)
{
    FileHook() = std::move(hook);
}

QString PictureFileFilter()
{
    // The file dialog matches names case-sensitively, while cameras write
    // upper-case names: every letter is spelt as a choice of both cases.
    static const char* const kExtensions[] = { "bmp", "dib", "bm_", "jpg", "jpeg", "jpe", "jfif" };
    QString patterns;
    for (const char* extension : kExtensions) {
        if (!patterns.isEmpty())
            patterns += QLatin1Char(' ');
        patterns += QStringLiteral("*.");
        for (const char* c = extension; *c; ++c) {
            const QChar letter = QLatin1Char(*c);
            // For example, "bm_" becomes *.[bB][mM]_, as the underscore is no letter.
            patterns += letter.isLetter() ? QStringLiteral("[%1%2]").arg(letter, letter.toUpper()) : QString(letter);
        }
    }
    return QStringLiteral("Image Files (%1)").arg(patterns);
}

std::string ChoosePictureFile(CWnd* owner)
{
    if (FileHook())
        return FileHook()();
    QWidget* parent = owner ? owner->GetSafeWidget() : nullptr;
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), PictureFileFilter());
    return path.isEmpty() ? std::string() : path.toLocal8Bit().toStdString();
}

bool CPictureInbox::Receive(WPARAM code, LPARAM lParam)
{
    switch (code) {
    case NOTIFY_SIZED_SCAN:
    case NOTIFY_DRIVER_SCAN:
        // The old picture is freed before the new one is copied, so the two need not fit in memory
        // together.
        m_picture.Free();
        TakeOver(TakeGlobalPicture(reinterpret_cast<HGLOBAL>(lParam)));
        return true;
    case NOTIFY_CAMERA_PICTURE:
        TakeOver(reinterpret_cast<PackedDib*>(lParam));
        return true;
    default:
        return false;
    }
}

void CPictureInbox::TakeOver(PackedDib* block)
{
    // Runs before the null test, so a null block, like a failed conversion below, leaves the inbox
    // empty instead of holding the previous picture.
    m_picture.Free();
    if (!block)
        return;
    if (!GvIsInFormat(block, GvImageFormat::Rgb24)) {
        // Only the 24-bit rows without a palette that every screen picture
        // holds are taken as they are; anything else is converted first.
        PackedDib* converted = ConvertHandedPicture(block, PackedDibByteSize(block));
        // The block is owned here, so it is freed whether or not the conversion worked.
        std::free(block);
        block = converted;
        if (!block)
            return;
    }
    m_picture.Attach(block);
}

bool CheckPictureSize(const CDibImage& picture)
{
    if (!picture.IsPicture24())
        return false;
    const CCardSettings& s = theApp().settings;
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // The minimum is tested first: a picture too narrow and also too high shows only error 14.
    if (w < s.GetMinImageWidth() || h < s.GetMinImageHeight()) {
        ShowError(nullptr, 14);
        return false;
    }
    if (w > s.GetMaxImageWidth() || h > s.GetMaxImageHeight()) {
        ShowError(nullptr, 13);
        return false;
    }
    return true;
}

bool CheckAcquiredPicture(const CPictureInbox& inbox)
{
    if (!inbox.HasPicture()) {
        ShowError(nullptr, kErrorPictureUnreadable);
        return false;
    }
    return CheckPictureSize(inbox.Picture());
}

bool CreateUnavailableButton(CPictureButton& button, CWnd* owner, const ButtonSpec& buttonRow, const PackedDib* picture)
{
    const int frames = ButtonFrameCount(buttonRow.flags);
    const int w = (buttonRow.strip.right - buttonRow.strip.left) / frames;
    const int h = buttonRow.strip.bottom - buttonRow.strip.top;
    // Normal and pressed frames as they are, then the normal frame washed out.
    CDibImage strip(3 * w, h);
    CDibImage frame(w, h);
    for (int i = 0; i < 2; ++i) {
        frame.CopyFromRect(picture, MakeRect(buttonRow.strip.left + i * w, buttonRow.strip.top, w, h));
        strip.Paste(frame.GetPackedDib(), POINT { i * w, 0 });
    }
    // The loop left the pressed frame in the buffer, so the normal one is copied again.
    frame.CopyFromRect(picture, MakeRect(buttonRow.strip.left, buttonRow.strip.top, w, h));
    for (int y = 0; y < h; ++y) {
        // Rows are reached by their stride, which padding can make larger than 3 * w.
        BYTE* row = frame.GetBits() + static_cast<long long>(y) * frame.GetRowStride();
        for (int x = 0; x < w; ++x) {
            BYTE* p = row + 3 * x;
            // The weights 1, 2 and 1 add up to 4, so grey stays within 0 to 255. The next line
            // squeezes it into 144 to 224: 0 gives 144, 128 gives 144 + 40 = 184 and 255 gives
            // 224, which pales the picture but keeps some contrast.
            const int grey = (p[0] + 2 * p[1] + p[2]) / 4;
            p[0] = p[1] = p[2] = static_cast<BYTE>(0x90 + grey * 0x50 / 0xFF);
        }
    }
    strip.Paste(frame.GetPackedDib(), POINT { 2 * w, 0 });
    // The flags have to match the strip built above, whose third frame is the disabled one and
    // which has no latched frame.
    const int flags = (buttonRow.flags & ~BTN_FLAG_LATCHED_FRAME) | BTN_FLAG_DISABLED_FRAME;
    if (!button.CreateFromStrip(owner, buttonRow.id, flags, buttonRow.at, strip.GetPackedDib(), MakeRect(0, 0, 3 * w, h), 0))
        return false;
    button.ShowDisabled();
    button.IgnoreInput();
    return true;
}

int CreateSourceButtons(CWnd* owner, std::span<const ButtonSpec> table, std::span<CPictureButton> buttons,
                        const PackedDib* picture, int firstSourceId, int acquireId)
{
    int source = -1;
    for (size_t i = 0; i < table.size() && i < buttons.size(); ++i) {
        const ButtonSpec& b = table[i];
        const bool isSource = b.id >= firstSourceId && b.id < firstSourceId + kSourceCount;
        // A button that is neither a source nor the acquire button is always available.
        const bool available = isSource ? HasAcquisitionDialog(b.id - firstSourceId)
                                        : (b.id != acquireId || HasAnyAcquisitionDialog());
        if (available)
            buttons[i].CreateFromStrip(owner, b.id, b.flags, b.at, picture, b.strip, 0);
        else
            CreateUnavailableButton(buttons[i], owner, b, picture);
        // Only the first usable source is checked. With firstSourceId 1281, no camera and a runner
        // for 1282, source becomes 1282 - 1281 = 1, and 1283 stays unchecked.
        if (isSource && available && source < 0) {
            source = b.id - firstSourceId;
            buttons[i].Check();
        }
    }
    // With no usable source no radio is checked; the camera is returned so that the caller still
    // holds a valid source number.
    return source < 0 ? kSourceCamera : source;
}

int LatchSourceRadio(std::span<CPictureButton> buttons, int firstSourceId, int id)
{
    if (id < firstSourceId || id >= firstSourceId + kSourceCount)
        return -1;
    // The latched button itself is left alone. For id 1283 with firstSourceId 1281, buttons 1281
    // and 1282 are unchecked and 2 is returned.
    for (int other = firstSourceId; other < firstSourceId + kSourceCount; ++other) {
        if (CPictureButton* b = FindButton(buttons, other); b && other != id)
            b->Uncheck();
    }
    return id - firstSourceId;
}
