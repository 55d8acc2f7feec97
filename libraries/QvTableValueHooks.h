#pragma once
// How codes chosen in the table lookups reach the profile element: the libraries' part offers this
// object through the frame's registry and opens the lookups; the element editors and the data
// links, which rank above the libraries, fill in the steps that are theirs. A step left empty is
// skipped.

#include <QString>

#include <functional>

struct QvTableValueHooks {
    // Shows the table lookup window with the table id (may be empty): the libraries' part.
    std::function<void(const QString& tableId)> ShowTableLookup;
    // The selected element takes the table id and the code as example, as typed into ebTable and
    // ebExample; the fixed-value box is enabled for a non-empty example: the element editors.
    std::function<void(const QString& tableId, const QString& example)> storeValue;
    // The description becomes a named constant of the code (silently); with link the element is
    // linked to it: the data links.
    std::function<void(const QString& description, const QString& code, bool link)> addConstant;
    // "Code System Values": whether the selected element can take a value (telling the user when
    // not), and the steps after the lookup's OK: the data links.
    std::function<bool()> canTakeCodeSystemValue;
    std::function<void(const QString& code, const QString& description, bool addConstant, bool autoLink)>
        applyCodeSystemValue;
};
