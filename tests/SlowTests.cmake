# Read by ctest after the discovered tests: those that take seconds are labelled "slow", as the
# scripted entries are where they are added, so that `ctest -LE slow` is a quick loop while
# editing. The test command runs them all.
set(ORVANE_SLOW_TESTS
  TabOrder.EveryPageAndDialogFollowsItsTemplate
  PatchInspect.ShowsWhatAnImportWouldChangeAndWritesNothing
  WholeMod.OneJsonOfEveryTableAppliesAsOneEdit
  CliOutput.TheNullDeviceTakesTheDefaultFormat
  Changesets.WrongOrHostileChangesetsAreRefusedWithNothingWritten
  Crash.ClearingTheJournalWaitsForNoEditAndLeavesNoMix)
set_tests_properties(${ORVANE_SLOW_TESTS} PROPERTIES LABELS slow)
