// Picture loading by the kinds registered for each extension, and assignment.
#include "platform/core/Picture.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/Bitmap.h"
#include "platform/core/Exceptions.h"

namespace platform {
namespace {

// Maps lower-case file extensions to factories and manages the one graphic a picture owns. Loading
// picks a factory by extension, fills the new graphic, then hands it to SetGraphic, through which
// Bitmap, Assign and Clear also replace the held one, so the generation count and OnChange stay in
// step with it.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string LowerExtension(const std::string& fileName) {
  const auto slash = fileName.find_last_of('/');
  const auto dot = fileName.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/pic" gives an empty extension, while
  // "x/scan.tar.PNG" gives "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return Lower(fileName.substr(dot + 1));
}

// The registered kinds, by lower-case extension.
std::map<std::string, TPicture::TGraphicClass>& FileFormats() {
  // Built on first use, so a registration made during static initialisation finds the map ready.
  static std::map<std::string, TPicture::TGraphicClass> formats;
  return formats;
}

std::unique_ptr<TGraphic> GraphicForExtension(const std::string& ext) {
  const auto found = FileFormats().find(ext);
  // An extension registered with an empty function is refused like an unknown one.
  if (found == FileFormats().end() || !found->second) {
    throw EInvalidGraphic("Extension de fichier image inconnue (." + ext + ")");
  }
  return found->second();
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, TGraphicClass graphicClass) {
  FileFormats()[Lower(extension)] = std::move(graphicClass);
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  ++FGeneration;
  // Drawing on a held bitmap reaches the picture's OnChange this way, without raising FGeneration.
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) bitmap->OnChange = [this] { Changed(); };
  Changed();
}

TBitmap& TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) return *bitmap;
  // Frees any graphic of another kind, so pointers from Graphic() die here, and OnChange fires.
  SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*FGraphic);
}

int TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
int TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromFile(const std::string& fileName) {
  auto graphic = GraphicForExtension(LowerExtension(fileName));
  // Loads before SetGraphic: if this throws, the held graphic, the generation and OnChange are
  // untouched.
  graphic->LoadFromFile(fileName);
  SetGraphic(std::move(graphic));
}

void TPicture::Assign(const TPicture& source) {
  if (&source == this) return;
  if (!FGraphic && !source.FGraphic) return;
  // A copy of the picture already shown would change nothing on screen.
  if (FGraphic && source.FGraphic && FGraphic->SameAs(*source.FGraphic)) return;
  SetGraphic(source.FGraphic ? source.FGraphic->Clone() : nullptr);
}

void TPicture::Clear() {
  if (FGraphic) SetGraphic(nullptr);
}

void TPicture::Changed() {
  if (OnChange) OnChange();
}

}  // namespace platform
