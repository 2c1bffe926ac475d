// The leak checker's suppressions of the fuzz entries over the Play program and
// their seed writer, defined once for every program that holds one or more of
// them.

// The runtime's start-up records (the domain's name, each attached thread's
// records, the finalizer thread's among them) are held from managed objects,
// in collector memory, which the leak checker does not read.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tarvic::vm::testing::StartClassModel\nleak:tarvic::vm::Thread::Attach\n";
}
