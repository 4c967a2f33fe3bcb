/*
 * Builds each output file in memory, as a picture, a script, text, seeded bytes or a ZIP, and puts
 * it on disk. smpWriteAll fixes the paths and the order; pictures pass through WriteImage, which
 * pads and encodes them, and everything ends in WriteBytes. The first failure stops the run with
 * its reason in strError, and files already written stay where they are. Each seeded part starts
 * its own generator, so changing how much one part draws does not shift the bytes of another.
 */
#include "tools/sample/sample_writer.h"

#include <filesystem>
#include <fstream>

#include "tests/support/tga_writer.h"
#include "tests/support/zip_writer.h"
#include "tools/sample/sample_images.h"
#include "tools/sample/sample_random.h"

namespace fs = std::filesystem;

namespace {
constexpr size_t DATA_FILE_SIZE = 1 << 20;
// Counts the closing newline that ExtraText adds.
constexpr size_t EXTRA_FILE_SIZE = 1024;

// The tool the sample installs: it notes every start, so that whoever
// started it can see that it ran.
const char *const TOOL_SCRIPT =
    "#!/bin/sh\n"
    "# The Quorvel Sample's tool: notes each start in the user's home folder.\n"
    "echo \"sample-tool ran\" >> \"$HOME/sample-tool.log\"\n";

const char *const README_ENU =
    "Quorvel Sample\n"
    "==============\n"
    "\n"
    "This folder holds the Quorvel Sample. Bin/sample-tool.sh is its tool; each\n"
    "start adds a line to sample-tool.log in your home folder.\n"
    "\n"
    "Remove the sample with Bin/Uninstall.exe.\n";

const char *const README_DEU =
    "Quorvel-Beispiel\n"
    "================\n"
    "\n"
    "Dieser Ordner enthält das Quorvel-Beispiel. Bin/sample-tool.sh ist sein\n"
    "Werkzeug; jeder Start fügt sample-tool.log in Ihrem Benutzerordner eine\n"
    "Zeile hinzu.\n"
    "\n"
    "Entfernen Sie das Beispiel mit Bin/Uninstall.exe.\n";

const char *const README_FRA =
    "Exemple Quorvel\n"
    "===============\n"
    "\n"
    "Ce dossier contient l'exemple Quorvel. Bin/sample-tool.sh est son outil ;\n"
    "chaque lancement ajoute une ligne à sample-tool.log dans votre dossier\n"
    "personnel.\n"
    "\n"
    "Supprimez l'exemple avec Bin/Uninstall.exe.\n";

// Creates the missing parent folders and replaces an existing file. Binary mode keeps each "\n" a
// single byte on every platform, so sizes and contents do not depend on where the tool runs.
bool WriteBytes(const fs::path &path, const std::string &strBytes, std::string &strError) {
  std::error_code ec;
  // The error code is not looked at here: if the folder is missing, opening the file fails and the
  // stream check below reports it.
  fs::create_directories(path.parent_path(), ec);
  std::ofstream ofs(path, std::ios::binary | std::ios::trunc);
  ofs.write(strBytes.data(), std::streamsize(strBytes.size()));
  // Closing flushes the buffered bytes and marks the stream as failed if that goes wrong, so the
  // test must come after it to catch late write errors too.
  ofs.close();
  if (ofs) return true;
  strError = "cannot write " + path.string();
  return false;
}

// Smallest power of two that is not below i: 163 gives 256, 330 gives 512, and 64 stays 64.
int NextPowerOfTwo(int i) {
  int iPower = 1;
  while (iPower < i) iPower *= 2;
  return iPower;
}

// The software renderer keeps only textures whose sides are powers of two:
// the picture sits in the top-left corner of such a canvas, and the ini
// files name its own size as the icon's rectangle.
bool WriteImage(const fs::path &path, const CSkinImage &si, std::string &strError) {
  // The new canvas is all zero, so the area outside the picture is fully transparent. The 48 x 48
  // logo, for example, fills the corner of a 64 x 64 canvas.
  CSkinImage siCanvas(NextPowerOfTwo(si.si_iWidth), NextPowerOfTwo(si.si_iHeight));
  for (int y = 0; y < si.si_iHeight; y++) {
    for (int x = 0; x < si.si_iWidth; x++) siCanvas.Set(x, y, si.si_aulPixels[size_t(y) * si.si_iWidth + x]);
  }
  return WriteBytes(path,
                    tgaEncode(siCanvas.si_aulPixels, siCanvas.si_iWidth, siCanvas.si_iHeight, 32, TGA_TOP_LEFT, false),
                    strError);
}

// Bytes that look like packed game data: runs of chance with a little order.
std::string DataBytes(uint32_t ulSeed, size_t ct) {
  CSampleRandom rnd(ulSeed);
  std::string str(ct, '\0');
  for (size_t i = 0; i < ct; i += 4) {
    const uint32_t ul = rnd.Next();
    // Shifting takes the low byte first whatever the machine's byte order. The second bound cuts
    // the last number short: with ct = 6, the second draw supplies only two bytes.
    for (size_t j = 0; j < 4 && i + j < ct; j++) str[i + j] = char(ul >> (8 * j));
  }
  return str;
}

// A small group file of levels, as the engine reads group files: a ZIP.
std::string LevelsGroup(uint32_t ulSeed) {
  // One generator runs on through all three levels, so each level continues the sequence instead
  // of repeating the first one's tiles.
  CSampleRandom rnd(ulSeed);
  CZipWriter zw;
  zw.AddFolder("Levels/");
  for (int i = 1; i <= 3; i++) {
    std::string strLevel = "level " + std::to_string(i) + "\n";
    for (int j = 0; j < 16; j++) {
      strLevel += "tile " + std::to_string(rnd.Next() % 64) + " " + std::to_string(rnd.Next() % 64) + "\n";
    }
    // The fixed "0" gives two-digit names, Level01 to Level03, only while the count stays below
    // ten.
    zw.AddFile("Levels/Level0" + std::to_string(i) + ".txt", strLevel);
  }
  return zw.Finish();
}

// The extra notes on the first disk, about 1 KiB as the media list announces.
std::string ExtraText(void) {
  std::string str = "Extra notes from the first disk of the Quorvel Sample.\n";
  while (str.size() < EXTRA_FILE_SIZE) str += "These lines only fill the file to the size the media list gives.\n";
  // The loop has reached at least 1024 bytes, so this only ever shortens the text, usually in
  // mid-line. Cutting to 1023 leaves room for the newline, which makes exactly 1024.
  str.resize(EXTRA_FILE_SIZE - 1);
  return str + "\n";
}
}  // namespace

bool smpWriteAll(const std::string &strOutput, uint32_t ulSeed, std::string &strError) {
  const fs::path pathSetup = fs::path(strOutput) / "setup";
  const fs::path pathPayload = fs::path(strOutput) / "payload";
  if (!WriteImage(pathSetup / "Images/Logo.tga", smpDrawLogo(ulSeed), strError) ||
      !WriteImage(pathSetup / "Images/SmallLogo.tga", smpDrawSmallLogo(), strError) ||
      !WriteImage(pathSetup / "Images/Menu.tga", smpDrawMenu(ulSeed), strError)) {
    return false;
  }
  const fs::path pathTool = pathPayload / "Bin/sample-tool.sh";
  if (!WriteBytes(pathTool, TOOL_SCRIPT, strError)) return false;
  std::error_code ec;
  // A newly created file has no execute bits, so the mode is set after writing: everyone may read
  // and run the script, only the owner may change it. This must follow WriteBytes, as the file has
  // to exist.
  fs::permissions(pathTool, fs::perms(0755), fs::perm_options::replace, ec);
  if (ec) {
    strError = "cannot make " + pathTool.string() + " executable";
    return false;
  }
  // The && chain runs from left to right and stops at the first file that fails, so strError names
  // that file.
  return WriteBytes(pathPayload / "Content/Data_001.bin", DataBytes(ulSeed, DATA_FILE_SIZE), strError) &&
         WriteBytes(pathPayload / "Content/Config.txt", "patched\n", strError) &&
         WriteBytes(pathPayload / "Content/Levels.gro", LevelsGroup(ulSeed), strError) &&
         WriteBytes(pathPayload / "Docs/ReadMe_ENU.txt", README_ENU, strError) &&
         WriteBytes(pathPayload / "Docs/ReadMe_DEU.txt", README_DEU, strError) &&
         WriteBytes(pathPayload / "Docs/ReadMe_FRA.txt", README_FRA, strError) &&
         WriteBytes(pathPayload / "Disk1/Docs/Extra.txt", ExtraText(), strError);
}
