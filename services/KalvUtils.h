#pragma once
// Shared free routines: the random complex password, the reversible scrambler of stored passwords, the
// browser and document openers, waiting for a readable file, and small number, text and colour helpers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "pf/rtl/color.h"
#include "pf/rtl/types.h"

namespace pf::rtl {
class Component;
}

// ---------------------------------------------------------------------------------------------------------------
// Passwords

// A new 15-character password with at least two digits, two lower-case letters, two upper-case letters and two
// of the special characters "@#$%^~*-+<=>()[]{}:;,._|?", never beginning with a special character. Drawn from
// the kernel's cryptographic source.
std::string GenerateRandomPassword();

// ---------------------------------------------------------------------------------------------------------------
// Scrambler of stored passwords (values behind "o~:" in ini files, the password handed to the administration
// schema). It is reversible by anyone holding the key table: obfuscation, not encryption.

// The key table and the application user's default password. Both are settings of section [Scrambler] of
// Defaults.Ini beside the program (keys Key1 .. Key8 and AppUserPassword); absent or empty entries take the
// built-in values, so stored values and the administration schema's password procedure keep working.
struct TScramblerSettings {
  std::array<std::string, 8> Keys;
  std::string AppUserPassword;
};
TScramblerSettings BuiltInScramblerSettings();
TScramblerSettings ScramblerSettings();

// The application user's default password (ten upper-case letters), which an empty scrambled value stands for
// and which the installer uses when it does not generate passwords.
std::string AppUserDefaultPassword();

// The scrambled form: six random pass digits, then the hexadecimal form of the text combined with the keys;
// upper-case hexadecimal digits only, 2n + 6 of them for n characters. A text holding a character outside
// codes 16..255 cannot be carried by the format and raises EConvertError instead of being corrupted.
std::string ScrambleSecret(const std::string& Text);
// The plain text of a scrambled form; the default password for an empty text. Digits running out before the
// sixth pass raise ERangeError, a character that is not a hexadecimal digit EConvertError.
std::string UnscrambleSecret(const std::string& Scrambled);

// ---------------------------------------------------------------------------------------------------------------
// Browser and files

// Starts the default browser with the link or file as its single argument; errors are swallowed.
void OpenInDefaultBrowser(const std::string& Link);
// The program that opens links in the default browser; empty when there is none.
std::string DefaultBrowserPath();
// Opens a link, a file or a stored document with what suits its type: links (a name holding "HTTP" or "WWW.")
// and XML/HTML files in the default browser, pictures (BMP, JPG, PNG, JPEG) in the picture viewer, EXE and BAT
// files started (a bare name from the program's folder; a program already running is brought to the front),
// and any other file with the desktop's program for it, else the program chosen for its extension under
// [OPEN_WIDTH] of Defaults.Ini, else one the user picks (remembered there). Blob, when given and not empty, is
// saved under the file-name part of FileName in the folder Documente beside the program and opened from there.
// Programs get their arguments as a vector: Params split at blanks (double quotes group), then the document.
void OpenDocumentFile(pf::rtl::Component* Owner, const std::string& Caption, const std::string& FileName,
                      const pf::rtl::Bytes* Blob, const std::string& Params, int ShowCmd);

// What the document opener needs of the dialogs and the message routine, installed by them at start-up. Unset
// hooks do nothing (AskProgram then answers empty, as a cancelled dialog does).
struct TDocumentOpenerHooks {
  // An error message with the OK button.
  std::function<void(const std::string& Text)> ShowError;
  // The picture viewer for a picture file or stored picture.
  std::function<void(const std::string& FileName, const std::string& Ext, const std::string& Caption,
                     const pf::rtl::Bytes* Blob)>
      ShowPicture;
  // The open-file dialog for a program: filter and starting folder in, the chosen file out (empty: cancelled).
  std::function<std::string(const std::string& Filter, const std::string& InitialDir)> AskProgram;
  // Brings the main window of a running process to the front.
  std::function<void(int Pid)> BringToFront;
};
TDocumentOpenerHooks& DocumentOpenerHooks();

// Tries to open the file for reading until it succeeds or Seconds have passed (monotonic clock, short pauses
// between attempts); true when it could be opened. Never raises.
bool WaitFileReadable(const std::string& FileName, int Seconds);
// Process id of the last running process whose executable name (or whole path) equals ExeName ignoring case;
// -1 when none.
int FindProcessByExeName(const std::string& ExeName);

// ---------------------------------------------------------------------------------------------------------------
// Counters, numbers, texts, colours

// Start and stop the named counter of g_ProcCounters when a host created that set; nothing otherwise.
void ProfileEnter(const std::string& Name);
void ProfileLeave(const std::string& Name);

// Days of a month of the Gregorian calendar; 0 for a month outside 1..12.
int DaysInMonthOf(int Month, int Year);
// The text without any occurrence of Ch (no length limit).
std::string StripChar(char Ch, const std::string& Text);
// The decimal text of Value preceded by as many Ch as needed to reach Width; never truncated.
std::string PadNumberLeft(std::int64_t Value, int Width, char Ch);
int MinOfInts(int a, int b);
int MaxOfInts(int a, int b);
double MinOfFloats(double a, double b);
double MaxOfFloats(double a, double b);
// The integer of a decimal or "$" hexadecimal text; EConvertError on any other text.
int TextToInt(const std::string& Text);
// Hue, saturation and lightness (0..1) of the low 24 bits of the colour's absolute value (red in the low byte).
void ColorToHSL(pf::rtl::Color Color, double& Hue, double& Saturation, double& Lightness);
// White for a colour whose lightness is 0.5 or less, else black.
pf::rtl::Color ContrastTextColor(pf::rtl::Color Color);

// The picture format of a stored picture, recognised from its first bytes.
enum class TGraphicFormat { None, WicTiff, Bitmap, Jpeg, Png, Metafile, Gif, Icon };
// The format for the first Size bytes of Buffer; false (and None) under 44 bytes or for an unknown signature.
bool GraphicClassFromHeader(const void* Buffer, std::size_t Size, TGraphicFormat& Format);
