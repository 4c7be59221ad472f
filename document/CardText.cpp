// The text rows of a card: two effect texts (rows 12, 13) drawn by the text
// effect engine and five plain texts (rows 14 to 18) with an optional shadow.
// Texts are bytes of the font's character set; whatever is copied into a fixed
// field is cut at a character boundary, never in the middle of a double-byte
// character.
#include <cstring>

#include "document/CardDocument.h"
#include "imaging/GvEffectText.h"
#include "imaging/GvLayerCanvas.h"
#include "imaging/GvLayerWindow.h"
#include "imaging/GvText.h"
#include "platform/codepage/CodePage.h"

namespace {

bool IsEffectTextRow(int row) { return row == CARD_ROW_EFFECTTEXT1 || row == CARD_ROW_EFFECTTEXT2; }
bool IsPlainTextRow(int row) { return row >= CARD_ROW_TEXT1 && row <= CARD_ROW_TEXT5; }

// Copies `text` into `field` of `size` bytes: as many whole characters as fit
// with the terminator.
void CopyText(char* field, int size, const char* text, int charset)
{
    if (field == nullptr || size <= 0)
        return;
    field[0] = '\0';
    if (text == nullptr)
        return;
    const int codePage = kAnsiCodePage;
    const std::string_view view(text);
    std::size_t used = 0;
    while (used < view.size()) {
        const std::size_t length = static_cast<std::size_t>(CharByteLength(codePage, view, used));
        // The + 1 keeps room for the terminator: with size 32 and 30 bytes used, a one-byte
        // character makes 32 and is taken, a two-byte one makes 33 and ends the copy.
        if (used + length + 1 > static_cast<std::size_t>(size))
            break;
        used += length;
    }
    std::memcpy(field, text, used);
    field[used] = '\0';
}

// Red and blue exchanged: COLORREF (0x00BBGGRR) to and from 0x00RRGGBB.
std::uint32_t SwapRedBlue(std::uint32_t colour)
{
    // Green stays in place and the top byte is dropped: 0x00112233 becomes 0x00332211. A second
    // call restores the colour, so the same function serves setting and reading.
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

struct TextBox {
    int x, y, width, height;
};

// A new text's box: four fifths of the card's width, centred vertically.
TextBox DefaultTextBox(int canvasWidth, int canvasHeight)
{
    // Whole-number tenths: a 1000 x 600 canvas gives tenth 100 and height 200, hence the box 100,
    // 200, 800, 200. The height depends on the canvas width, not its height, and a canvas under 10
    // units wide gives an empty box.
    const int tenth = canvasWidth / 10;
    const int height = tenth * 2;
    return TextBox { tenth, canvasHeight / 2 - height / 2, tenth * 8, height };
}

}  // namespace

// Hands out the layer's own object, not a copy, so a change made through it acts on the card. No
// layer window, a row of another kind and a row without an effect text all give null, which the
// callers below report as false.
CGvEffectText* CCardDocument::EffectTextOf(int row) const
{
    if (!m_layerWindow || !IsEffectTextRow(row))
        return nullptr;
    const GvLayer& layer = m_layerWindow->canvas.layers[row];
    return layer.type == GV_LAYER_EFFECTTEXT ? layer.effectText : nullptr;
}

CGvText* CCardDocument::PlainTextOf(int row) const
{
    if (!m_layerWindow || !IsPlainTextRow(row))
        return nullptr;
    const GvLayer& layer = m_layerWindow->canvas.layers[row];
    return layer.type == GV_LAYER_TEXT ? layer.text : nullptr;
}

// Expects m_layerWindow to exist; callers have established that by finding or placing a text
// first. The row is marked before Redraw so that the flag is set when drawing starts.
void CCardDocument::TextRowChanged(int row)
{
    m_layerWindow->canvas.SetLayerDirty(row, 1);
    Redraw(0);
    SelectRow(row, 1);
}

// ---- shared by both kinds ----

namespace {

template <typename Text>
bool ReadString(const Text* text, char* buffer, int bufferSize)
{
    // Emptied before the null check, so a caller that ignores the result still finds a terminated
    // string, not leftovers.
    if (buffer != nullptr && bufferSize > 0)
        buffer[0] = '\0';
    if (text == nullptr)
        return false;
    // CopyText ignores a null or zero-sized buffer, so the call can also serve as a plain test for
    // whether the row has a text.
    CopyText(buffer, bufferSize, text->GetText(), text->GetCharset());
    return true;
}

template <typename Text>
bool ReadFont(const Text* text, int* charset, char* face, int faceSize)
{
    // Both outputs are optional and get their defaults first; a failed read therefore leaves
    // charset 0 and an empty face.
    if (charset != nullptr)
        *charset = 0;
    if (face != nullptr && faceSize > 0)
        face[0] = '\0';
    if (text == nullptr)
        return false;
    if (charset != nullptr)
        *charset = text->GetCharset();
    CopyText(face, faceSize, text->GetFace(), text->GetCharset());
    return true;
}

// The two colours of a text, each through `convert` on the way out.
template <typename Text, typename Convert>
bool ReadColours(const Text* text, COLORREF* first, COLORREF* second, std::uint32_t (Text::*getFirst)() const,
                 std::uint32_t (Text::*getSecond)() const, Convert convert)
{
    if (first != nullptr)
        *first = 0;
    if (second != nullptr)
        *second = 0;
    if (text == nullptr)
        return false;
    if (first != nullptr)
        *first = convert((text->*getFirst)());
    if (second != nullptr)
        *second = convert((text->*getSecond)());
    return true;
}

template <typename T, typename Object, typename Getter>
bool ReadField(Object* object, T* out, Getter getter)
{
    if (out != nullptr)
        *out = 0;
    if (object == nullptr)
        return false;
    if (out != nullptr)
        *out = static_cast<T>((object->*getter)());
    return true;
}

// Identity conversion for effect texts, whose colours go in and out as COLORREF without the
// exchange that plain texts need.
std::uint32_t AsStored(std::uint32_t colour) { return colour; }

}  // namespace

// Shared path of the effect text setters: find the object, let change modify it, then mark, redraw
// and select the row. change runs before the return, which is why the callers' lambdas may capture
// their arguments by reference. When no text is found, change is not run and nothing is redrawn.
template <typename Change>
bool CCardDocument::EditEffectText(int row, Change change)
{
    CGvEffectText* text = EffectTextOf(row);
    if (text == nullptr)
        return false;
    change(*text);
    TextRowChanged(row);
    return true;
}

// Every change of a plain text is followed by its rendering.
template <typename Change>
bool CCardDocument::EditPlainText(int row, Change change)
{
    CGvText* text = PlainTextOf(row);
    if (text == nullptr)
        return false;
    change(*text);
    // Rendering sits between the change and the redraw, so the row is drawn after the new state
    // has been rendered.
    text->Render();
    TextRowChanged(row);
    return true;
}

// Does not check the window; callers do that first. Nor does it look whether the row holds a text,
// so clearing an empty row still redraws, selects it and reports true.
bool CCardDocument::RemoveTextRow(int row)
{
    m_layerWindow->canvas.DeleteLayer(row);
    Redraw(0);
    SelectRow(row, 1);
    return true;
}

// ---- effect texts ----

bool CCardDocument::SetEffectText(int row, const char* text, int charset, const char* face)
{
    // Must come first, as the removal below uses m_layerWindow unchecked and would delete whatever
    // layer the given row holds.
    if (!m_layerWindow || !IsEffectTextRow(row))
        return false;
    if (text == nullptr || text[0] == '\0')
        return RemoveTextRow(row);
    // An existing text gets the new string alone: its box, font and colours stay, and the charset
    // and face passed in are not applied.
    if (EffectTextOf(row) != nullptr)
        return SetEffectTextString(row, text);
    const TextBox box = DefaultTextBox(m_canvasWidth, m_canvasHeight);
    CGvEffectTextStyle style;
    CopyText(style.text, sizeof style.text, text, charset);
    CopyText(style.face, sizeof style.face, face != nullptr ? face : style.face, charset);
    style.charset = charset;
    style.boxWidth = box.width;
    style.boxHeight = box.height;
    auto* effectText = new CGvEffectText;
    effectText->SetStyle(style);
    effectText->Relayout();
    m_layerWindow->canvas.SetLayer(row, GV_LAYER_EFFECTTEXT, box.x, box.y, box.width, box.height, effectText);
    TextRowChanged(row);
    return true;
}

void CCardDocument::RemoveEffectText(int row)
{
    // Other rows are ignored, so a wrong number cannot delete a plain text or another layer.
    if (m_layerWindow && IsEffectTextRow(row))
        RemoveTextRow(row);
}

bool CCardDocument::SetEffectTextString(int row, const char* text)
{
    // Null is refused, but an empty string is passed on as an empty text; the row is deleted by
    // SetEffectText, not here.
    if (text == nullptr)
        return false;
    return EditEffectText(row, [&](CGvEffectText& t) {
        char copy[CARD_TEXT_BYTES];
        CopyText(copy, sizeof copy, text, t.GetCharset());
        t.SetText(copy);
    });
}

bool CCardDocument::SetEffectTextFont(int row, int charset, const char* face)
{
    if (face == nullptr)
        return false;
    return EditEffectText(row, [&](CGvEffectText& t) {
        char copy[CARD_FACE_BYTES];
        CopyText(copy, sizeof copy, face, charset);
        t.SetFont(charset, copy);
    });
}

bool CCardDocument::SetEffectTextColours(int row, COLORREF textColour, COLORREF edgeColour)
{
    // Both colours change inside one edit, so the row is redrawn once, not twice.
    return EditEffectText(row, [&](CGvEffectText& t) {
        t.SetTextColour(textColour);
        t.SetEffectColour(edgeColour);
    });
}

bool CCardDocument::SetEffectTextBold(int row, BYTE bold)
{
    return EditEffectText(row, [&](CGvEffectText& t) { t.SetBold(bold); });
}

bool CCardDocument::SetEffectTextItalic(int row, BYTE italic)
{
    return EditEffectText(row, [&](CGvEffectText& t) { t.SetItalic(italic); });
}

bool CCardDocument::SetEffectTextEdge(int row, int edge)
{
    // Refused, not clamped: 4 returns false and leaves the text and the selection untouched.
    if (edge < 0 || edge > 3)
        return false;
    return EditEffectText(row, [&](CGvEffectText& t) { t.SetEdgeEffect(edge); });
}

bool CCardDocument::SetEffectTextShape(int row, int shape)
{
    // Same limits as the decoder's kMaxShapeEffect, except that an outside value is an error here,
    // where decoding turns it into 0.
    if (shape < 0 || shape > 8)
        return false;
    return EditEffectText(row, [&](CGvEffectText& t) { t.SetShapeEffect(shape); });
}

bool CCardDocument::GetEffectTextString(int row, char* buffer, int bufferSize) const
{
    return ReadString(EffectTextOf(row), buffer, bufferSize);
}

bool CCardDocument::GetEffectTextFont(int row, int* charset, char* face, int faceSize) const
{
    return ReadFont(EffectTextOf(row), charset, face, faceSize);
}

bool CCardDocument::GetEffectTextColours(int row, COLORREF* textColour, COLORREF* edgeColour) const
{
    return ReadColours(EffectTextOf(row), textColour, edgeColour, &CGvEffectText::GetTextColour,
                       &CGvEffectText::GetEffectColour, AsStored);
}

bool CCardDocument::GetEffectTextBold(int row, BYTE* bold) const
{
    return ReadField(EffectTextOf(row), bold, &CGvEffectText::GetBold);
}

bool CCardDocument::GetEffectTextItalic(int row, BYTE* italic) const
{
    return ReadField(EffectTextOf(row), italic, &CGvEffectText::GetItalic);
}

bool CCardDocument::GetEffectTextEdge(int row, int* edge) const
{
    return ReadField(EffectTextOf(row), edge, &CGvEffectText::GetEdgeEffect);
}

bool CCardDocument::GetEffectTextShape(int row, int* shape) const
{
    return ReadField(EffectTextOf(row), shape, &CGvEffectText::GetShapeEffect);
}

// ---- plain texts ----

bool CCardDocument::SetPlainText(int row, const char* text, int charset, const char* face)
{
    if (!m_layerWindow || !IsPlainTextRow(row))
        return false;
    if (text == nullptr || text[0] == '\0')
        return RemoveTextRow(row);
    if (PlainTextOf(row) != nullptr)
        return SetPlainTextString(row, text);
    const TextBox box = DefaultTextBox(m_canvasWidth, m_canvasHeight);
    CGvTextStyle style;
    CopyText(style.text, sizeof style.text, text, charset);
    CopyText(style.face, sizeof style.face, face != nullptr ? face : style.face, charset);
    style.charset = charset;
    style.boxWidth = box.width;
    style.boxHeight = box.height;
    style.fit = 1;
    auto* plain = new CGvText;
    plain->SetStyle(style);
    // This new object does not pass through EditPlainText, so it has to be rendered here.
    plain->Render();
    m_layerWindow->canvas.SetLayer(row, GV_LAYER_TEXT, box.x, box.y, box.width, box.height, plain);
    TextRowChanged(row);
    return true;
}

void CCardDocument::RemovePlainText(int row)
{
    if (m_layerWindow && IsPlainTextRow(row))
        RemoveTextRow(row);
}

bool CCardDocument::SetPlainTextString(int row, const char* text)
{
    if (text == nullptr)
        return false;
    return EditPlainText(row, [&](CGvText& t) {
        char copy[CARD_TEXT_BYTES];
        CopyText(copy, sizeof copy, text, t.GetCharset());
        t.SetText(copy);
    });
}

bool CCardDocument::SetPlainTextFont(int row, int charset, const char* face)
{
    if (face == nullptr)
        return false;
    return EditPlainText(row, [&](CGvText& t) {
        char copy[CARD_FACE_BYTES];
        CopyText(copy, sizeof copy, face, charset);
        t.SetFont(charset, copy);
    });
}

bool CCardDocument::SetPlainTextColours(int row, COLORREF textColour, COLORREF shadowColour)
{
    return EditPlainText(row, [&](CGvText& t) {
        // Plain texts are given 0x00RRGGBB: pure red arrives as 0x000000FF and is handed on as
        // 0x00FF0000. Without the exchange, red would turn into blue.
        t.SetTextColour(SwapRedBlue(textColour));
        t.SetShadowColour(SwapRedBlue(shadowColour));
    });
}

bool CCardDocument::SetPlainTextBold(int row, BYTE bold)
{
    return EditPlainText(row, [&](CGvText& t) { t.SetBold(bold); });
}

bool CCardDocument::SetPlainTextItalic(int row, BYTE italic)
{
    return EditPlainText(row, [&](CGvText& t) { t.SetItalic(italic); });
}

bool CCardDocument::SetPlainTextShadow(int row, BYTE shadow)
{
    return EditPlainText(row, [&](CGvText& t) { t.SetShadow(shadow); });
}

bool CCardDocument::GetPlainTextString(int row, char* buffer, int bufferSize) const
{
    return ReadString(PlainTextOf(row), buffer, bufferSize);
}

bool CCardDocument::GetPlainTextFont(int row, int* charset, char* face, int faceSize) const
{
    return ReadFont(PlainTextOf(row), charset, face, faceSize);
}

bool CCardDocument::GetPlainTextColours(int row, COLORREF* textColour, COLORREF* shadowColour) const
{
    // Undoes the exchange of SetPlainTextColours, so a colour is returned in the caller's COLORREF
    // order.
    return ReadColours(PlainTextOf(row), textColour, shadowColour, &CGvText::GetTextColour,
                       &CGvText::GetShadowColour, SwapRedBlue);
}

bool CCardDocument::GetPlainTextBold(int row, BYTE* bold) const
{
    return ReadField(PlainTextOf(row), bold, &CGvText::GetBold);
}

bool CCardDocument::GetPlainTextItalic(int row, BYTE* italic) const
{
    return ReadField(PlainTextOf(row), italic, &CGvText::GetItalic);
}

bool CCardDocument::GetPlainTextShadow(int row, BYTE* shadow) const
{
    // False means that the row has no plain text, while a text whose shadow is off returns true
    // with *shadow 0. Callers must check the result, not just the value.
    return ReadField(PlainTextOf(row), shadow, &CGvText::GetShadow);
}
