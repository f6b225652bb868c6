#pragma once
// Splitting a name typed on one line ("Dr. John Smith, Jr.") into a card's name parts.
// The result holds only the parts the text yields, under the attribute names "prefix",
// "firstName", "middleName", "lastName" and "suffix", each a non-empty text; the caller
// leaves the other parts of the card as they are. Pure; any thread.

#include "ZentactModel/Entities/ContactMO.h"

#include <QMap>
#include <QString>

namespace zentact::NaturalLanguageEditing {

// Capitalises the parts when the user's "capitalize text fields" preference is on.
QMap<QString, QString> contactNameChangesFromNaturalLanguageString(const QString& text,
                                                                   NameOrderType nameOrder);
QMap<QString, QString> contactNameChangesFromNaturalLanguageString(const QString& text,
                                                                   NameOrderType nameOrder,
                                                                   bool capitalize);

} // namespace zentact::NaturalLanguageEditing
