// Another process sending through the Group Dovi store: starts a run of two messages
// under its own dispatch session, begins handing the first one over, and exits while
// the run is still dispatching, as a process that stopped mid-send leaves it.
//   zentact_group_dovi_peer <store file>
// Prints the run's identity.
#include "ZentactModel/GroupDovi/GroupDoviStore.h"
#include "ZentactModel/Store/Migration.h"

#include "store/PersistentStore.h"

#include <cstdio>

using namespace zentact;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zentact_group_dovi_peer <store file>\n");
    return 2;
  }
  auto persistent = store::PersistentStore::open(QString::fromUtf8(argv[1]),
                                                 managedObjectModel(kLatestDBVersion));
  GroupDoviStore store(store::ManagedObjectContext::make(
      store::ManagedObjectContext::ConcurrencyType::MainQueue, persistent));
  GroupDoviCompositionSnapshot composition;
  composition.templateTitle = QStringLiteral("Peer");
  composition.source = {1, QStringLiteral("Hi"), QStringLiteral("Body")};
  GroupDoviRenderedBatch batch{composition.source, {}, {}};
  for (const char* email : {"a@x.org", "b@x.org"}) {
    GroupDoviContactSnapshot contact;
    contact.values[GroupDoviContactField::email] = QString::fromLatin1(email);
    batch.messages.append({contact,
                           QStringLiteral("Hi"),
                           QStringLiteral("Body"),
                           {},
                           GroupDoviRecipientDisposition::included()});
  }
  const basis::Uuid runID = basis::Uuid::random();
  const auto run = store.prepareAndBeginImmediateRun(
      composition, batch, GroupDoviDispatchMode::openDrafts, runID, false, basis::Date::now());
  for (const auto& row : run->objects(QStringLiteral("messages"))) {
    if (row->value(QStringLiteral("sortOrder")).toInt64() == 0) {
      store.beginHandoff(std::static_pointer_cast<GroupDoviRecipientMessageMO>(row), {}, {},
                         basis::Date::now());
    }
  }
  std::printf("%s\n", qPrintable(runID.toString()));
  return 0;
}
