// Registering one folder as a folder album or one parts-library file as a parts album:
// the command that registers a folder, paths dropped on the program and paths opened from
// the command line all come here. A folder already registered is not registered again;
// the new album's name is made unique in the group it goes into.
#pragma once
#include <functional>
#include <string>

class AlbumErrorList;
class PhxCategory;
class PhxData;
class PhxGroup;

// What the program does around a registration.
struct RegistrationView {
  // Shows a new album: its node in the tree (quiet: without opening the name for editing)
  // and its window.
  std::function<void(PhxCategory* album, bool quiet)> showNew;
  // Selects an album that was registered before.
  std::function<void(PhxCategory* album)> selectExisting;
};

// The base name, or "base(2)", "base(3)" ... when an album of the group has it (letter case
// not counted); the base is cut on a whole character so that name and number fit 255 bytes.
std::string UniqueAlbumName(PhxGroup* group, const std::string& base);

// Registers the folder; when name equals path, the album is named after the folder. The
// pictures that fail are listed in `errors`. Returns the new album, or none.
PhxCategory* RegisterPhotoFolder(PhxData& catalog, const char* name, const char* path, bool quiet,
                                 AlbumErrorList& errors, const RegistrationView& view);
// Registers the parts-library file as a parts album.
PhxCategory* RegisterPartsFile(PhxData& catalog, const char* path, AlbumErrorList& errors,
                               const RegistrationView& view);
