// Worker configurations in the registry.
#include "oracle.h"

namespace tamric::proto::oracle {

void add_worker_messages(Registry& r) {
  // The call order shapes the order of the schemas; a message already reached through another
  // table is skipped when its own add comes.
  r.add<ContainerWorkerConfiguration>();
  r.add<StaticContentConfiguration>();
  r.add<SqlWorkerConfiguration>();
  r.add<SyntheticDataWorkerConfiguration>();
  r.add<S3SinkWorkerConfiguration>();
  r.add<ObjectStorageImportWorkerConfiguration>();
  r.add<ConnectorWorkerConfiguration>();
  r.add<DatasetSinkWorkerConfiguration>();
}

}  // namespace tamric::proto::oracle
