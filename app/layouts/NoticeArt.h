// The program's own notices beyond the numbered errors, shown like an error
// (one OK button) from pictures of the data set: a character the texts' code
// page cannot hold, and a phrase longer than a phrase entry. The generator
// writes the pictures; the box draws the same one when its file is missing.
#pragma once

#include <array>
#include <vector>

#include "app/layouts/FrameworkArt.h"

namespace notice_layout {

enum Notice { RefusedCharacter, PhraseTooLong, NoticeCount };

constexpr std::array<const char*, NoticeCount> kPictures { { "note_chr", "note_len" } };

inline std::vector<PictureCut> Cuts()
{
    std::vector<PictureCut> cuts;
    for (const char* picture : kPictures) {
        cuts.push_back({ DataFolder::Message, picture, message_layout::kFace });
        cuts.push_back({ DataFolder::Message, picture, message_layout::kErrorStrip });
    }
    return cuts;
}

inline QImage NoticePicture(Notice notice)
{
    using namespace message_layout;
    static const std::array<const char*, NoticeCount> texts { {
        "Only characters of the card's Japanese character set\ncan be used. Others are left out.",
        "The phrase is too long.\nA phrase holds at most 255 bytes.",
    } };
    QImage image = framework_art::PictureOfSize(kFace, kErrorStrip.bottom);
    QPainter p(&image);
    picture_art::DrawFace(p, picture_art::ToQRect(kFace), QStringLiteral("Notice"),
                          QString::fromUtf8(texts[static_cast<size_t>(notice)]),
                          QString::fromLatin1(kPictures[static_cast<size_t>(notice)]), framework_art::kQuestionAccent,
                          QRect(24, 44, 352, 160));
    picture_art::DrawButtonStrip(p, kErrorStrip, BTN_FLAG_STANDARD, QStringLiteral("OK"));
    return image;
}

}  // namespace notice_layout
