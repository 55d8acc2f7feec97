#pragma once
// A profile published in a profile registry's XML read into a header and an element tree: the
// registry file is turned by the stylesheet "RegistryTransforms/ImportHL7RegTX.xsl" of the library
// folder into the import's own shape (Specification with the header's items, then Message with the
// elements), which is loaded into a work tree and walked.
//
// Every failure shows its message through the calling thread's prompter and ends the import with
// false; the trees are then left as far as they were filled. A registry file that declares or
// refers to an external entity is refused before anything else is done with it: such a file could
// make the transform read another local file into the profile. The elements made belong to the
// element tree (whoever deletes a node frees its element); the work tree keeps the loaded
// document (it owns those records) until the caller empties it.

#include <QString>

class QvTree;
class TMsgStats;
class TQVNSettings;

inline const QString kRegistryStylesheet = QStringLiteral("RegistryTransforms/ImportHL7RegTX.xsl");

// settings gives the library folder (LibDir) and records the temporary file of the transform.
bool ImportRegistryXml(TMsgStats& header, QvTree& tree, QvTree& workTree, const QString& fileName,
                       TQVNSettings& settings);
