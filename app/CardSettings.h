// The one settings record of the program: it reads every key of "Tessera.ini"
// once at start-up, carries the run-time choices that screens hand to the next
// stage (card kind, chosen template and saved card, card title, screen size), the
// lists of user clips, stock phrases and stored images, the print layout texts,
// the two colour dialogs with their custom colours, and writes the changeable keys
// back once, at normal exit. Texts are code-page bytes (CP932) and are cut to their
// fields' widths without splitting a double-byte character.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/CardIniFile.h"
#include "app/CardSettingsColorDialog.h"
#include "platform/core/wintypes.h"

// The C library's decimal reading (atof) without regard to the user's locale:
// leading white space, optional sign, digits with an optional decimal point and
// exponent; 0 when the text holds no decimal number.
double StringToDouble(const char* text);

// printf("%*.*f") without regard to the user's locale: always a decimal point.
// FormatDecimal(5.0) is " 5.00", as "%5.2f" gives.
std::string FormatDecimal(double value, int width = 5, int decimals = 2);

class CCardSettings {
public:
    static constexpr int kPathSize = 260;
    static constexpr int kInstallSize = 256;
    static constexpr int kLayoutSize = 16;
    static constexpr int kPhraseSize = 256;
    static constexpr int kTitleSize = 2048;
    static constexpr int kMaxUserClips = 10;
    static constexpr int kMaxPhrases = 20;
    static constexpr int kMaxImages = 20;
    static constexpr int kCustomColors = 16;

    CCardSettings();
    ~CCardSettings();

    CCardSettings(const CCardSettings&) = delete;
    CCardSettings& operator=(const CCardSettings&) = delete;

    // Loading and saving. Load takes the settings file's name (found in the
    // program folder) or a path; it writes nothing. Save writes the changeable
    // keys in one atomic replace of the file; it does nothing unless Load ran.
    bool Load(const char* fileName);
    bool Save();
    bool IsLoaded() const { return m_loaded; }
    const char* GetSettingsFilePath() const { return m_settingsFilePath; }
    const char* GetProgramFolder() const { return m_programFolder; }

    // Print layout texts in millimetres: current values, defaults, bounds.
    const char* GetTopMargin() const { return m_layout[TopMargin]; }
    const char* GetLeftMargin() const { return m_layout[LeftMargin]; }
    const char* GetCardWidth() const { return m_layout[CardWidth]; }
    const char* GetCardHeight() const { return m_layout[CardHeight]; }
    const char* GetGapTopMargin() const { return m_layout[GapTopMargin]; }
    const char* GetGapLeftMargin() const { return m_layout[GapLeftMargin]; }
    const char* GetDefTopMargin() const { return m_layout[DefTopMargin]; }
    const char* GetDefLeftMargin() const { return m_layout[DefLeftMargin]; }
    const char* GetDefCardWidth() const { return m_layout[DefCardWidth]; }
    const char* GetDefCardHeight() const { return m_layout[DefCardHeight]; }
    const char* GetDefGapTopMargin() const { return m_layout[DefGapTopMargin]; }
    const char* GetDefGapLeftMargin() const { return m_layout[DefGapLeftMargin]; }
    const char* GetMinTopMargin() const { return m_layout[MinTopMargin]; }
    const char* GetMaxTopMargin() const { return m_layout[MaxTopMargin]; }
    const char* GetMinLeftMargin() const { return m_layout[MinLeftMargin]; }
    const char* GetMaxLeftMargin() const { return m_layout[MaxLeftMargin]; }
    const char* GetMinCardWidth() const { return m_layout[MinCardWidth]; }
    const char* GetMaxCardWidth() const { return m_layout[MaxCardWidth]; }
    const char* GetMinCardHeight() const { return m_layout[MinCardHeight]; }
    const char* GetMaxCardHeight() const { return m_layout[MaxCardHeight]; }
    const char* GetMinGapTopMargin() const { return m_layout[MinGapTopMargin]; }
    const char* GetMaxGapTopMargin() const { return m_layout[MaxGapTopMargin]; }
    const char* GetMinGapLeftMargin() const { return m_layout[MinGapLeftMargin]; }
    const char* GetMaxGapLeftMargin() const { return m_layout[MaxGapLeftMargin]; }
    // Memory only; written at exit. At most 15 bytes are kept.
    void SetTopMargin(const char* text) { CopyText(m_layout[TopMargin], kLayoutSize, text); }
    void SetLeftMargin(const char* text) { CopyText(m_layout[LeftMargin], kLayoutSize, text); }
    void SetCardWidth(const char* text) { CopyText(m_layout[CardWidth], kLayoutSize, text); }
    void SetCardHeight(const char* text) { CopyText(m_layout[CardHeight], kLayoutSize, text); }
    void SetGapTopMargin(const char* text) { CopyText(m_layout[GapTopMargin], kLayoutSize, text); }
    void SetGapLeftMargin(const char* text) { CopyText(m_layout[GapLeftMargin], kLayoutSize, text); }

    // Last scan size in centimetres (texts; written at exit).
    const char* GetScanWidth() const { return m_scanWidth; }
    const char* GetScanHeight() const { return m_scanHeight; }
    void SetScanWidth(const char* text) { CopyText(m_scanWidth, kLayoutSize, text); }
    void SetScanHeight(const char* text) { CopyText(m_scanHeight, kLayoutSize, text); }

    // Folder the saved cards go to, ending in a separator. When the configured
    // folder is absent or cannot be written this is a per-user folder instead;
    // never a temporary one: when no folder can take cards it stays the
    // configured one and saving fails. The configured text is what goes back
    // to the file.
    const char* GetSavePath() const { return m_savePath; }
    // Makes `path` the configured folder (the caller supplies the trailing
    // separator), chooses the save folder from it as at start and recounts.
    void SetSavePath(const char* path);
    // Why the save folder is not the configured one.
    enum class SaveFolderFallback { None, Missing, NotWritable };
    SaveFolderFallback GetSaveFolderFallback() const { return m_saveFallback; }
    // The folders the saved-card lists show: the save folder, then the
    // configured one when cards cannot go there but it can still be read.
    std::vector<std::string> GetSavedCardFolders() const;
    // True the first time it is asked after the save folder fell back: the
    // caller tells the user which folder cards go to, once.
    bool TakeSaveFolderNotice();
    // Recounts the saved cards of the listed folders, stores and returns the count.
    int CountSavedCards();
    int GetSavedCardCount() const { return m_savedCardCount; }
    // The saved-card catalogue counts; until it is connected the count is 0.
    using SavedCardCounter = std::function<int(const std::vector<std::string>& folders)>;
    void SetSavedCardCounter(SavedCardCounter counter) { m_savedCardCounter = std::move(counter); }

    // Run-time choices (memory only).
    void SetCardKind(int kind) { m_cardKind = kind; }
    int GetCardKind() const { return m_cardKind; }
    void SetTextSetChoice(int choice) { m_textSetChoice = choice; }
    int GetTextSetChoice() const { return m_textSetChoice; }
    void SetTemplateName(const char* name) { CopyText(m_templateName, kPathSize, name); }
    const char* GetTemplateName() const { return m_templateName; }
    int IsCurrentTemplateWide() const { return IsWideTemplate(m_templateName); }
    int GetCurrentTemplateMarkCode() const { return GetTemplateMarkCode(m_templateName); }
    // 1 unless the fifth character of the name, upper-cased, is 'V' (portrait).
    static int IsWideTemplate(const char* name);
    // The sixth character: F 0, G 1, S 2, I 3, P 4, C K T 5, E -1, anything else 6.
    static int GetTemplateMarkCode(const char* name);
    void SetSavedCardPath(const char* path) { CopyText(m_savedCardPath, kPathSize, path); }
    const char* GetSavedCardPath() const { return m_savedCardPath; }
    // 0 landscape, any other value portrait.
    void SetSavedCardOrientation(int orientation) { m_savedCardOrientation = orientation; }
    int GetSavedCardOrientation() const { return m_savedCardOrientation; }
    // The card title (step-4 memo), at most 2047 bytes.
    void SetCardTitle(const char* title) { CopyText(m_cardTitle, kTitleSize, title); }
    const char* GetCardTitle() const { return m_cardTitle; }
    void SetScreenWidth(int width) { m_screenWidth = width; }
    void SetScreenHeight(int height) { m_screenHeight = height; }
    int GetScreenWidth() const { return m_screenWidth; }
    int GetScreenHeight() const { return m_screenHeight; }
    // Colour mode of the photo colour-effects dialog for photo slots 1 and 4.
    void SetPhotoColorSetting1(int mode) { m_photoColor1 = mode; }
    void SetPhotoColorSetting4(int mode) { m_photoColor4 = mode; }
    int GetPhotoColorSetting1() const { return m_photoColor1; }
    int GetPhotoColorSetting4() const { return m_photoColor4; }

    // Integer keys as read (-1 when absent).
    int GetMinImageWidth() const { return m_minImageWidth; }
    int GetMinImageHeight() const { return m_minImageHeight; }
    int GetMaxImageWidth() const { return m_maxImageWidth; }
    int GetMaxImageHeight() const { return m_maxImageHeight; }
    int GetPrintScale() const { return m_printScale; }
    int GetLocalIcon() const { return m_localIcon; }
    bool GetClickBeep() const { return m_clickBeep; }
    // Faces a new text starts in, the first one installed winning: code-page
    // bytes, separated by commas (key TextFaces, read only; empty when absent).
    const char* GetTextFaces() const { return m_textFaces; }

    // The two colour dialogs: paint (drawing page) and text colour (text page).
    int ChoosePaintColor();
    COLORREF GetChosenPaintColor() const { return m_paintDialog.GetColor(); }
    int ChooseStringColor();
    COLORREF GetChosenStringColor() const { return m_stringDialog.GetColor(); }
    // One custom colour (index 0 to 15); -1 is an unused slot. Written at exit.
    int GetPaintColor(int i) const;
    int GetStringColor(int i) const;
    void SetPaintColor(int i, int color);
    void SetStringColor(int i, int color);

    // User clips: file names with extension, sorted, at most 10.
    int GetUserClipCount() const { return m_userClipCount; }
    const char* GetUserClipName(int i) const;
    // 0 when the list is full, else the new count.
    int AddUserClip(const char* name);
    // Deletes the clip file too (a file already gone is not reported).
    int DeleteUserClip(int i);

    // Stock phrases, at most 20 of at most 255 bytes each, never empty.
    int GetPhraseCount() const { return m_phraseCount; }
    const char* GetPhrase(int i) const;
    // Returns the count (20, unchanged, when the list is full).
    int AddPhrase(const char* text);
    int DeletePhrase(int i);
    int SetPhrase(int i, const char* text);

    // Stored images: base names without extension, sorted, at most 20; the
    // picture is base + ".img", the thumbnail base + ".ims".
    int GetImageCount() const { return m_imageCount; }
    const char* GetImageThumbName(int i);
    const char* GetImageBodyName(int i);
    // -1 when the list is full, else the new count.
    int AddImage(const char* base);
    // Deletes both files too (failures are not reported).
    int DeleteImage(int i);

    // Keys of the data folders, as read (the path builders compose them).
    bool IsStandardInstall() const { return m_standardInstall; }
    const char* GetInstall() const { return m_install; }
    const char* GetCdromRoot() const { return m_cdrom; }
    const char* GetCountry() const { return m_country; }
    // CountryDataPath + Country + a separator.
    const char* GetCountryDataFolder() const { return m_countryFolder; }
    const char* GetTempThumbPath() const { return m_tempThumbPath; }
    const char* GetTempZoomPath() const { return m_tempZoomPath; }
    const char* GetTempBodyPath() const { return m_tempBodyPath; }
    const char* GetPhotoFrameThumbPath() const { return m_photoFrameThumbPath; }
    const char* GetPhotoFrameBodyPath() const { return m_photoFrameBodyPath; }
    const char* GetPhotoFrameMaskPath() const { return m_photoFrameMaskPath; }
    const char* GetDesignFrameThumbPath() const { return m_designFrameThumbPath; }
    const char* GetDesignFrameBodyPath() const { return m_designFrameBodyPath; }
    const char* GetUserClipPath() const { return m_userClipPath; }
    const char* GetImageManagerPath() const { return m_imageManagerPath; }
    // These write their key to the settings file at once, then keep the value.
    void SetTempThumbPath(const char* path);
    void SetTempZoomPath(const char* path);
    void SetTempBodyPath(const char* path);
    void SetPhotoFrameThumbPath(const char* path);
    void SetPhotoFrameBodyPath(const char* path);
    void SetDesignFrameThumbPath(const char* path);
    void SetDesignFrameBodyPath(const char* path);
    void SetUserClipPath(const char* path);
    void SetImageManagerPath(const char* path);

    // Steps of loading and saving.
    bool FindProgramFolder();
    void ReadIni();
    bool WriteIni();
    void ListUserClips();
    void ReadPhrases();
    void ListImages();
    bool WritePhrases();

    // The per-user folder that saved cards go to when SavePath cannot be used;
    // empty when none can be written.
    static std::string FallbackSaveFolder();

private:
    enum LayoutText {
        TopMargin, LeftMargin, CardWidth, CardHeight, GapTopMargin, GapLeftMargin,
        DefTopMargin, DefLeftMargin, DefCardWidth, DefCardHeight, DefGapTopMargin, DefGapLeftMargin,
        MinTopMargin, MaxTopMargin, MinLeftMargin, MaxLeftMargin, MinCardWidth, MaxCardWidth,
        MinCardHeight, MaxCardHeight, MinGapTopMargin, MaxGapTopMargin, MinGapLeftMargin, MaxGapLeftMargin,
        LayoutTextCount
    };
    static const char* const kLayoutKeys[LayoutTextCount];

    static void CopyText(char* field, int size, const char* text);
    std::string FolderOnDisk(const char* relative) const;
    void SetFolderKey(char* field, const char* key, const char* path);
    void ResolveSavePath();

    char m_install[kInstallSize] {};
    CIniFile m_ini;
    char m_savePath[kPathSize] {};
    char m_savePathAsRead[kPathSize] {};  // the configured text: as read, or as SetSavePath set it
    std::string m_listedConfigured;       // the configured folder, listed though cards do not go there
    SaveFolderFallback m_saveFallback { SaveFolderFallback::None };
    bool m_saveFallbackTold { false };
    char m_userClipPath[kPathSize] {};
    char m_userClipNames[kMaxUserClips][kPathSize] {};
    char m_phrases[kMaxPhrases][kPhraseSize] {};
    int m_userClipCount { 0 };
    int m_phraseCount { 0 };
    char m_imageManagerPath[kPathSize] {};
    char m_imageBodyName[kPathSize] {};
    char m_imageThumbName[kPathSize] {};
    char m_imageNames[kMaxImages][kPathSize] {};
    int m_imageCount { 0 };
    char m_layout[LayoutTextCount][kLayoutSize] {};
    bool m_standardInstall { false };
    char m_cdrom[kPathSize] {};
    char m_programFolder[kPathSize] {};
    char m_settingsFilePath[kPathSize] {};
    char m_country[kPathSize] {};
    char m_countryFolder[kPathSize] {};
    char m_tempThumbPath[kPathSize] {};
    char m_tempZoomPath[kPathSize] {};
    char m_tempBodyPath[kPathSize] {};
    char m_templateName[kPathSize] {};
    int m_cardKind { 0 };
    int m_textSetChoice { 0 };
    char m_designFrameThumbPath[kPathSize] {};
    char m_designFrameBodyPath[kPathSize] {};
    char m_photoFrameThumbPath[kPathSize] {};
    char m_photoFrameMaskPath[kPathSize] {};  // a copy of PhotoFrameBodyPath
    char m_photoFrameBodyPath[kPathSize] {};
    char m_savedCardPath[kPathSize] {};
    int m_savedCardOrientation { 0 };
    char m_cardTitle[kTitleSize] {};
    int m_savedCardCount { 0 };
    SavedCardCounter m_savedCardCounter;
    CCardColorDialog m_paintDialog;
    CCardColorDialog m_stringDialog;
    int m_paintColors[kCustomColors] {};
    int m_stringColors[kCustomColors] {};
    int m_printScale { 0 };
    char m_scanWidth[kLayoutSize] {};
    char m_scanHeight[kLayoutSize] {};
    int m_minImageWidth { 0 };
    int m_minImageHeight { 0 };
    int m_maxImageWidth { 0 };
    int m_maxImageHeight { 0 };
    int m_screenWidth { 0 };
    int m_screenHeight { 0 };
    int m_photoColor1 { 0 };
    int m_photoColor4 { 0 };
    int m_localIcon { 0 };
    bool m_clickBeep { false };
    char m_textFaces[kPathSize] {};
    bool m_loaded { false };
};

// The settings file that a new installation gets: every key with sound values
// (an A4 sheet of 2 x 4 cards of 86 x 54 mm), CRLF line ends, CP932 phrases.
// `cdromRoot` is the folder holding the disc's content and `savePath` the saved
// cards' folder (both absolute, ending in '/'); an empty savePath leaves the
// choice to the program (a per-user folder).
std::string SampleSettingsText(const std::string& cdromRoot, const std::string& savePath = std::string());
bool WriteSampleSettingsFile(const std::string& fileName, const std::string& cdromRoot,
                             const std::string& savePath = std::string());
