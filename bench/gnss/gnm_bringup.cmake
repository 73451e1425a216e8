# GNM's start of the chip to Idle against the chip link's own bring-up; needs the simulated chip.
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_gnm_bringup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmBringUpBench.cpp
    LIBS gnsdaemon gnss_chip_sim)
  target_include_directories(gnss_gnm_bringup_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
endif()
# Fix delivery from the simulated chip's epochs to the client's record callback.
if(TARGET gnss_chip_sim)
  qx_add_benchmark(gnss_gnm_fix_delivery_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/GnmFixDeliveryBench.cpp
    LIBS gnsdaemon gnss_chip_sim)
  target_include_directories(gnss_gnm_fix_delivery_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/gnss/hal)
endif()
