# The fuzz preset's two steps, for CTest: with SEED_CORPUS, a fresh seed
# corpus and an empty working corpus in WORK; with FUZZER, a run of
# $ENV{FUZZ_SECONDS} seconds (120 by default) from them.
if(SEED_CORPUS)
    file(REMOVE_RECURSE ${WORK}/seeds ${WORK}/corpus)
    file(MAKE_DIRECTORY ${WORK}/seeds ${WORK}/corpus ${WORK}/findings)
    execute_process(COMMAND ${SEED_CORPUS} ${WORK}/seeds COMMAND_ERROR_IS_FATAL ANY)
    return()
endif()
set(seconds 120)
if(DEFINED ENV{FUZZ_SECONDS})
    set(seconds $ENV{FUZZ_SECONDS})
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${seconds} -print_final_stats=1
                        -artifact_prefix=${WORK}/findings/ ${WORK}/corpus ${WORK}/seeds
                COMMAND_ERROR_IS_FATAL ANY)
