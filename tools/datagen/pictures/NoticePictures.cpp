// The program's own notices ("Message"): refused characters, a phrase too long.
#include "app/layouts/NoticeArt.h"
#include "tools/datagen/DataSetRegistry.h"

TESSERA_DATA_SET(NoticePictures)
{
    set.AddCuts(notice_layout::Cuts());
    for (int n = 0; n < notice_layout::NoticeCount; ++n)
        set.AddPicture(DataFolder::Message, notice_layout::kPictures[static_cast<size_t>(n)],
                       [n] { return notice_layout::NoticePicture(static_cast<notice_layout::Notice>(n)); });
}
