#pragma once
// Cards with fields and attachments for the card-behaviour tests.

#include "RecordTestSupport.h"

#include "ZentactModel/Entities/CardServices.h"
#include "ZentactModel/Entities/ContactMO.h"

namespace cardtest {

using namespace zentact;

// Names are titles; a plain name is itself.
struct FakeNames : ContactNameProvider {
  std::optional<QString> formattedName(ContactMO& card, bool, bool, NameOrderType) override {
    return card.titleStr();
  }
  std::optional<QString> formattedName(const QString& name, bool, NameOrderType) override {
    return name;
  }
};

// Every card whose title contains the text, ignoring case.
struct FakeTitleSearch : CardTitleSearch {
  QList<std::shared_ptr<ContactMO>> contactsMatchingTitle(
      const QString& text, const store::ManagedObjectContextPtr& context) override {
    QList<std::shared_ptr<ContactMO>> out;
    for (const auto& o : context->fetch(store::FetchRequest(QStringLiteral("Contact"))))
      if (auto c = std::dynamic_pointer_cast<ContactMO>(o))
        if (c->titleStr().value_or(QString()).contains(text, Qt::CaseInsensitive)) out.append(c);
    return out;
  }
};

class CardFixture : public recordtest::RecordFixture {
public:
  CardFixture() {
    installCardServices(
        {std::make_shared<FakeNames>(), std::make_shared<FakeTitleSearch>(), nullptr});
  }
  ~CardFixture() { installCardServices({}); }
  std::shared_ptr<FieldDataMO> field(const std::shared_ptr<ContactMO>& owner, std::uint64_t type,
                                     std::uint64_t label, const std::optional<QString>& text,
                                     std::uint64_t pref = 0, long long sort = 0) {
    auto f = insert<FieldDataMO>(QStringLiteral("FieldData"));
    f->setFieldTypeInt(type);
    f->setFieldLabelTypeInt(label);
    f->setFieldString(text);
    if (pref) f->setFieldPrefInt(pref);
    f->setFieldSortInt(sort);
    f->setUid(QStringLiteral("F%1").arg(++serial_));
    f->setParentObject(owner);
    return f;
  }
  std::shared_ptr<ContactAttachmentExtraMO> attachment(const std::shared_ptr<ContactMO>& owner,
                                                       std::uint64_t kind,
                                                       const std::optional<QString>& fileName,
                                                       const std::optional<QString>& link = {}) {
    auto a = insert<ContactAttachmentExtraMO>(QStringLiteral("ContactAttachmentExtra"));
    a->setValue(QStringLiteral("attachmentType"), static_cast<long long>(kind));
    if (fileName) a->setValue(QStringLiteral("fileName"), *fileName);
    if (link) a->setValue(QStringLiteral("fileURL"), *link);
    a->setUid(QStringLiteral("A%1").arg(++serial_));
    a->setParentObject(owner);
    return a;
  }
  // Two cards in two books sharing a link ID, entered in the link table.
  std::pair<std::shared_ptr<ContactMO>, std::shared_ptr<ContactMO>> linkedPair(
      const QString& linkID = QStringLiteral("LINK")) {
    auto first = card(book(nullptr, QStringLiteral("B1")), QStringLiteral("C1"));
    auto second = card(book(nullptr, QStringLiteral("B2")), QStringLiteral("C2"));
    first->setValue(QStringLiteral("localLinkID"), linkID);
    second->setValue(QStringLiteral("localLinkID"), linkID);
    if (!context->obtainPermanentIDs({first, second})) throw std::runtime_error("no permanent IDs");
    ContactMO::setLinkedContacts(QSet<store::ObjectID>{first->objectID(), second->objectID()},
                                 linkID);
    return {first, second};
  }

private:
  int serial_ = 0;
};

} // namespace cardtest
