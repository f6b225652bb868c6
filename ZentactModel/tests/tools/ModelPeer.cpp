// The second process of the model's history tests: another program of the system that
// writes a card into the same store file under its own history author.
//   zentact_model_peer <store> <model descriptor> <author> <first name>
#include "store/ManagedObjectContext.h"

#include <cstdio>

using namespace store;

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: zentact_model_peer <store> <model> <author> <first name>\n");
    return 2;
  }
  try {
    PersistentStorePtr store = PersistentStore::open(QString::fromUtf8(argv[1]),
                                                     Model::fromFile(QString::fromUtf8(argv[2])));
    ManagedObjectContextPtr context =
        ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
    bool ok = true;
    context->performAndWait([&] {
      context->setTransactionAuthor(QString::fromUtf8(argv[3]));
      ManagedObjectPtr card = context->insertNewObject(QStringLiteral("Contact"));
      card->setValue(QStringLiteral("firstName"), QString::fromUtf8(argv[4]));
      basis::Error error;
      ok = context->save(&error);
      if (!ok) std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
    });
    return ok ? 0 : 1;
  } catch (const basis::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
