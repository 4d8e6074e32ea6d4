// Capturing a new hot key: the translation of key words to scan codes, the capture box, the
// wait for a key, and the change in the manager and the status file.
#include "commands/hot_key_capture.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/kit/colours.h"
#include "platform/kit/screen.h"
#include "platform/kit/text_output.h"
#include "platform/kit/window.h"
#include "platform/runtime.h"
#include "platform/sound.h"
#include "records/status_file.h"
#include "resident/manager.h"
#include "commands/hot_key_name.h"
#include "boxes/message_box.h"

const uint8_t CharScanTable[CharScanTableSize] = {
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // 00h
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // 10h
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // 20h
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 30h
};

const uint8_t ExtendedScanTable[ExtendedScanTableSize] = {
    0x46, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0x0F,  // 00h
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x00, 0x1E, 0x1F,  // 10h
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x00, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,  // 20h
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x00, 0x37, 0x00, 0x00, 0x00, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,  // 30h
    0x40, 0x41, 0x42, 0x43, 0x44, 0x00, 0x00, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,  // 40h
    0x50, 0x51, 0x52, 0x53, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x3B, 0x3C,  // 50h
    0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42,  // 60h
    0x43, 0x44, 0x37, 0x4B, 0x4D, 0x4F, 0x51, 0x47, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,  // 70h
    0x0A, 0x0B, 0x0C, 0x0D, 0x49, 0x57, 0x58, 0x57, 0x58, 0x57, 0x58, 0x57, 0x58, 0x48, 0x4A, 0x4C,  // 80h
    0x4E, 0x50, 0x52, 0x53, 0x0F, 0x00, 0x00, 0x47, 0x48, 0x49, 0x00, 0x4B, 0x4C, 0x4D, 0x00, 0x4F,  // 90h
    0x50, 0x51, 0x52, 0x53, 0x00, 0x0F,                                                              // A0h
};

namespace {
// Keys whose scan byte names them better than their character does (Ctrl+Enter gives 0Ah).
constexpr uint8_t EscScan = 0x01, BackspaceScan = 0x0E, TabScan = 0x0F, EnterScan = 0x1C;
constexpr uint8_t GraveScan = 0x29;
constexpr uint8_t GreyKeyCharacter = 0xE0;

// The capture box, in screen cells counted from 1.
constexpr ScreenRect CaptureBox = {5, 6, 76, 10};
constexpr ColourPair BoxColours = {0x0E, 0x07};
constexpr uint8_t TitleAttribute = 0x0F;
constexpr char Title[] = " New hot key ";
constexpr int TitleColumn = 34;
constexpr int TextColumn = 7;
constexpr int OldKeyRow = 7;
constexpr int PromptRow = 9;
constexpr char OldKeyLabel[] = "Old hot key: ";
constexpr char Prompt[] = "Press new hot key or Ctrl-@ to cancel";
constexpr int CaptureBoxColumns = 80;

constexpr int TextLength(const char* text) {
    int n = 0;
    while (text[n] != 0) ++n;
    return n;
}

void DrawCaptureBox(HotKey oldKey) {
    UseWholeScreenAsTextWindow();
    ClearTextWindow();
    const uint8_t attribute = PickColour(BoxColours);
    const ScreenRect& box = CaptureBox;
    FillArea(box, ' ', attribute);
    FillArea(ScreenRect{box.left, box.top, box.right, box.top}, DefaultFrame.horizontal, attribute);
    FillArea(ScreenRect{box.left, box.bottom, box.right, box.bottom}, DefaultFrame.horizontal, attribute);
    FillArea(ScreenRect{box.left, box.top, box.left, box.bottom}, DefaultFrame.vertical, attribute);
    FillArea(ScreenRect{box.right, box.top, box.right, box.bottom}, DefaultFrame.vertical, attribute);
    PutCell(box.left, box.top, DefaultFrame.topLeft, attribute);
    PutCell(box.right, box.top, DefaultFrame.topRight, attribute);
    PutCell(box.left, box.bottom, DefaultFrame.bottomLeft, attribute);
    PutCell(box.right, box.bottom, DefaultFrame.bottomRight, attribute);
    WriteDirect(TitleColumn, box.top, Title, TextLength(Title), TitleAttribute);

    const int labelLength = TextLength(OldKeyLabel);
    WriteDirect(TextColumn, OldKeyRow, OldKeyLabel, labelLength, attribute);
    HotKeyText name = HotKeyName(oldKey);
    WriteDirect(TextColumn + labelLength, OldKeyRow, name.text, name.Length(), attribute);
    WriteDirect(TextColumn, PromptRow, Prompt, TextLength(Prompt), attribute);
}

// Waits for a key while letting resident programs run through the idle interrupt.
uint16_t WaitForKeyWord() {
    while (!KeyAvailable()) IdleInterrupt();
    uint16_t keyWord = ReadKeyWord();
    // Function 10h marks the grey cursor keys with E0h; they count as their keypad twins.
    if (EnhancedKeyboard() && (keyWord & 0xFF) == GreyKeyCharacter && (keyWord >> 8) != 0)
        keyWord = uint16_t(keyWord & 0xFF00);
    return keyWord;
}

// Rewrites "Client.tbr" whole. False when the file cannot be created; a failing write or
// close ends the program through the I/O error stop, as for every other data file.
bool SaveStatusFile(const StatusRecord& status) {
    FileHandle file;
    if (CreateStatusFile(file) != DosError::None) return false;
    IoCheck(WriteStatusRecord(file, status));
    IoCheck(FileClose(file));
    return true;
}
}  // namespace

uint8_t CapturedScanCode(uint16_t keyWord) {
    const uint8_t scan = uint8_t(keyWord >> 8);
    const uint8_t character = uint8_t(keyWord);
    if (character == 0x00 || character == GreyKeyCharacter)
        return scan < ExtendedScanTableSize ? ExtendedScanTable[scan] : 0;
    if (scan == EscScan || scan == BackspaceScan || scan == TabScan || scan == EnterScan) return scan;
    if (character == '\r') return EnterScan;
    if (character == 0x1B) return EscScan;
    if (character < 0x40) return CharScanTable[character];
    if (character < 0x60) return CharScanTable[character - 0x40];
    if (character == '`' || character == '~') return GraveScan;
    if (character < 0x7E) return CharScanTable[character - 0x60];
    if (character == 0x7F) return BackspaceScan;
    return 0;
}

CapturedKey TranslateCapturedKey(uint16_t keyWord, uint8_t shiftFlags) {
    if (keyWord == CancelKeyWord) return CapturedKey{CaptureAction::Cancel, 0};
    const uint8_t shift = uint8_t(shiftFlags & HotKeyShiftMask);
    // Esc alone is what a user presses to leave a box; Esc with a shift key is a hot key.
    if (shift == 0 && uint8_t(keyWord >> 8) == EscScan) return CapturedKey{CaptureAction::Cancel, 0};
    if (shift == 0) return CapturedKey{CaptureAction::Ignore, 0};
    return CapturedKey{CaptureAction::Offer, HotKey(shift << 8 | CapturedScanCode(keyWord))};
}

void CaptureHotKey(StatusRecord& status, PopupProcedure popup) {
    // The record holds only what the file said, which start-up may have refused or another
    // program may have changed since; the manager's table says which key leads here.
    const HotKey inForce = PopupHotKey(popup);
    if (ScreenColumns() == CaptureBoxColumns) DrawCaptureBox(inForce);
    for (;;) {
        const uint16_t keyWord = WaitForKeyWord();
        const CapturedKey captured = TranslateCapturedKey(keyWord, ShiftFlags());
        if (captured.action == CaptureAction::Cancel) return;
        if (captured.action == CaptureAction::Ignore) continue;
        if (ChangeHotKey(inForce, captured.key)) {
            status.hotKey = captured.key;
            // The manager already answers to the new key; only the next start would miss it.
            if (!SaveStatusFile(status)) ShowMessage("Error in Client.TBR file");
            return;
        }
        ShortBeep();
    }
}
