// The second process of the store tests: a writer on a store file.
//   zentact_store_peer loop <store> <model>          saves 50 people per save, forever,
//                                                    printing "saved <n>" after each
//   zentact_store_peer insert <store> <model> <n> <author>
//                                                    saves n people in one transaction
#include "store/ManagedObjectContext.h"

#include <cstdio>
#include <cstdlib>

using namespace store;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: zentact_store_peer loop|insert <store> <model> [n author]\n");
    return 2;
  }
  const QString mode = QString::fromUtf8(argv[1]);
  try {
    PersistentStorePtr store = PersistentStore::open(QString::fromUtf8(argv[2]),
                                                     Model::fromFile(QString::fromUtf8(argv[3])));
    ManagedObjectContextPtr context =
        ManagedObjectContext::make(ManagedObjectContext::ConcurrencyType::PrivateQueue, store);
    if (mode == QLatin1String("insert") && argc == 6) {
      bool ok = true;
      context->performAndWait([&] {
        context->setTransactionAuthor(QString::fromUtf8(argv[5]));
        for (int i = 0; i < std::atoi(argv[4]); ++i) {
          ManagedObjectPtr p = context->insertNewObject(QStringLiteral("Person"));
          p->setValue(QStringLiteral("name"), QStringLiteral("peer %1").arg(i));
        }
        basis::Error error;
        ok = context->save(&error);
        if (!ok) {
          std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
        }
      });
      return ok ? 0 : 1;
    }
    if (mode == QLatin1String("loop")) {
      for (long long n = 1;; ++n) {
        context->performAndWait([&] {
          for (int i = 0; i < 50; ++i) {
            ManagedObjectPtr p = context->insertNewObject(QStringLiteral("Person"));
            p->setValue(QStringLiteral("name"), QStringLiteral("loop %1").arg(i));
            p->setValue(QStringLiteral("photo"), QByteArray(512, char('a' + i % 26)));
          }
          basis::Error error;
          if (!context->save(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error.localizedDescription()));
            std::exit(1);
          }
          context->reset();
        });
        std::printf("saved %lld\n", n);
        std::fflush(stdout);
      }
    }
  } catch (const basis::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 2;
}
