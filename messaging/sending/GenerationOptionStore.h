#pragma once
// The generation options in the main program's ini file "QVN.ini": the nine switches in the
// section "fMsgGenOpt\MGBO_Items" (one line per option text, "Y" or "N") and the four values in
// "fMsgGenOpt\vLOpts_Strings" (the value editor's list: a count line, then one item per value whose
// text is the whole "name=value" line). Read when the main window is made and by the options
// dialog; written by the dialog's OK.

#include "engine/generation/QvGenerationOptions.h"

class QvIniFile;

// All nine bits without the section; with it only the bits of the options whose line reads "Y"
// (lines of other names are ignored). A file that cannot be read gives onError: the loader's 31,
// the dialog's 63.
quint16 LoadGenerationOptionBits(QvIniFile& ini, quint16 onError = 31);
// The four defaults, then every item of the section over them: an item "name=value" sets the
// value of that name, a name not among them is added as a new line. A file that cannot be read
// leaves the defaults.
QStringList LoadGenerationOptionValues(QvIniFile& ini);

namespace QvGenerationOptionStore {

extern const QString kBitsSection;    // "fMsgGenOpt\MGBO_Items"
extern const QString kValuesSection;  // "fMsgGenOpt\vLOpts_Strings"

// Every option text with "Y" for a set bit, "N" otherwise, then the values' list; one write.
void saveOptions(QvIniFile& ini, quint16 bits, const QStringList& values);

}  // namespace QvGenerationOptionStore
