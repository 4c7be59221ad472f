// The framework's pictures: questions and errors ("Message", and the insert-CD
// error in "Minimum"), the drive prompt ("Minimum"), the wait box and the logo ("Screen").
#include "app/layouts/FrameworkArt.h"
#include "tools/datagen/DataSetRegistry.h"

TESSERA_DATA_SET(FrameworkPictures)
{
    using namespace message_layout;
    const std::vector<PictureCut> messageCuts = Cuts();
    set.AddCuts(messageCuts);
    set.AddCuts(drive_layout::kCuts);
    set.AddCuts(wait_layout::kCuts);
    set.AddCuts(splash_layout::kCuts);

    for (int n = 0; n < kQuestionCount; ++n)
        set.AddPicture(DataFolder::Message, kQuestions[static_cast<size_t>(n)].picture,
                       [n] { return framework_art::QuestionPicture(n); });
    for (int n = 0; n < kErrorCount; ++n)
        set.AddPicture(ErrorFolder(n), kErrors[static_cast<size_t>(n)], [n] { return framework_art::ErrorPicture(n); });
    set.AddPicture(DataFolder::Minimum, drive_layout::kPicture, [] { return framework_art::DrivePromptPicture(); });
    set.AddPicture(DataFolder::Screen, wait_layout::kPicture, [] { return framework_art::WaitPicture(); });
    set.AddPicture(DataFolder::Screen, splash_layout::kPicture, [] { return framework_art::LogoPicture(); });
}
