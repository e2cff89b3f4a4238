// The time estimate's reader of the job text, both ways it reads it.
#include "fuzzSupport.h"

#include "transfer/processTime.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ProcessTimeEstimator estimator(QString::fromUtf8(FuzzSupport::bytes(data, size)));
    estimator.estimateSeconds();
    const QList<QStringList> records = estimator.parseMoves();
    ProcessTimeEstimator::estimateSeconds(ProcessTimeEstimator::buildProcessLines(records));
    return 0;
}
