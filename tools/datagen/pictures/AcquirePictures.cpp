// The acquisition screens' pictures: the camera screen ("step1_1"), the two
// scanner screens ("step1_2", "step1_3") and their step titles.
#include "acquire/layouts/AcquireArt.h"
#include "tools/datagen/DataSetRegistry.h"

// Runs when the registry is first asked for, not at static initialisation. The lambdas put off the
// drawing further, until DrawChecked calls them, when the QGuiApplication exists.
TESSERA_DATA_SET(AcquirePictures)
{
    // AddCuts copies the entries, so these tables need not outlive the loop. Cuts and pictures may
    // be added in either order, since they are compared only at drawing time.
    for (const std::vector<PictureCut>& cuts : { scan_size_layout::Cuts(), scan_driver_layout::Cuts(), camera_layout::Cuts() })
        set.AddCuts(cuts);
    set.AddPicture(DataFolder::Screen, scan_size_layout::kPicture, [] { return acquire_art::ScanSizePicture(); });
    set.AddPicture(DataFolder::Screen, scan_driver_layout::kPicture, [] { return acquire_art::ScanDriverPicture(); });
    set.AddPicture(DataFolder::Screen, camera_layout::kPicture, [] { return acquire_art::CameraPicture(); });
    set.AddPicture(DataFolder::Screen, acquire_layout::kScanSizeTitle, [] { return acquire_art::ScanSizeTitle(); });
    set.AddPicture(DataFolder::Screen, acquire_layout::kScanDriverTitle,
                   [] { return acquire_art::ScanDriverTitle(); });
    set.AddPicture(DataFolder::Screen, acquire_layout::kCameraTitle, [] { return acquire_art::CameraTitle(); });
}
