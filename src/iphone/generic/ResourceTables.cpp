// The resource table and the constant lookup tables of the game's data files.
#include "iphone/generic/ResourceManager.h"

// Bundle file of each resource id.
const char ResourceManager::RESOURCE_FILENAMES_LIST[RESOURCE_COUNT][FILENAME_SIZE] = {
    "version.bin",                                                     // 0
    "anim3d.bin",                                                      // 1
    "321go_add.m3g",                                                   // 2
    "animdata.bin",                                                    // 3
    "animrig_camera.m3g",                                              // 4
    "animrig_car.m3g",                                                 // 5
    "appearance_library.m3g",                                          // 6
    "button_skip.png",                                                 // 7
    "button_skip_pressed.png",                                         // 8
    "car_sport01.m3g",                                                 // 9
    "car_sport02.m3g",                                                 // 10
    "car_sport03.m3g",                                                 // 11
    "car_sport04.m3g",                                                 // 12
    "car_sport05.m3g",                                                 // 13
    "car_civ_hatch.m3g",                                               // 14
    "car_civ_lorry.m3g",                                               // 15
    "car_civ_sedan.m3g",                                               // 16
    "car_civ_suv.m3g",                                                 // 17
    "car_civ_taxi.m3g",                                                // 18
    "car_civ_van.m3g",                                                 // 19
    "car_civ_wagon.m3g",                                               // 20
    "car_cop_pursuit.m3g",                                             // 21
    "car_sport06.m3g",                                                 // 22
    "car_sport07.m3g",                                                 // 23
    "car_sport08.m3g",                                                 // 24
    "car_sport09.m3g",                                                 // 25
    "car_sport10.m3g",                                                 // 26
    "car_sport11.m3g",                                                 // 27
    "car_sport12.m3g",                                                 // 28
    "car_sport13.m3g",                                                 // 29
    "car_sport14.m3g",                                                 // 30
    "car_sport15.m3g",                                                 // 31
    "car_sport16.m3g",                                                 // 32
    "car_sport17.m3g",                                                 // 33
    "car_sport18.m3g",                                                 // 34
    "car_sport19.m3g",                                                 // 35
    "car_sport20.m3g",                                                 // 36
    "cars.bin",                                                        // 37
    "causeway.m3g",                                                    // 38
    "chopper.m3g",                                                     // 39
    "chopper_add.m3g",                                                 // 40
    "color.bin",                                                       // 41
    "downtown.m3g",                                                    // 42
    "events.bin",                                                      // 43
    "fx.m3g",                                                          // 44
    "Icon.png",                                                        // 45
    "image.bin",                                                       // 46
    "lightning_A_01.m3g",                                              // 47
    "lightning_A_02.m3g",                                              // 48
    "lightning_B_01.m3g",                                              // 49
    "lightning_B_02.m3g",                                              // 50
    "lightning_C_01.m3g",                                              // 51
    "lightning_C_02.m3g",                                              // 52
    "lightning_D_01.m3g",                                              // 53
    "lightning_D_02.m3g",                                              // 54
    "loading.png",                                                     // 55
    "objects.bin",                                                     // 56
    "objects.m3g",                                                     // 57
    "padlock.png",                                                     // 58
    "bayside.m3g",                                                     // 59
    "dockside.m3g",                                                    // 60
    "quads.bin",                                                       // 61
    "rain_add.m3g",                                                    // 62
    "skydomes.m3g",                                                    // 63
    "splines.bin",                                                     // 64
    "hillside.m3g",                                                    // 65
    "texture_321GO.m3g",                                               // 66
    "texture_alleytexture.m3g",                                        // 67
    "texture_car_sport01.m3g",                                         // 68
    "texture_car_sport01_bodykit.m3g",                                 // 69
    "texture_car_sport02.m3g",                                         // 70
    "texture_car_sport02_bodykit.m3g",                                 // 71
    "texture_car_sport03.m3g",                                         // 72
    "texture_car_sport03_bodykit.m3g",                                 // 73
    "texture_car_sport04.m3g",                                         // 74
    "texture_car_sport04_bodykit.m3g",                                 // 75
    "texture_car_sport05.m3g",                                         // 76
    "texture_car_sport05_bodykit.m3g",                                 // 77
    "texture_car_cop_pursuit.m3g",                                     // 78
    "texture_car_sport06.m3g",                                         // 79
    "texture_car_sport06_bodykit.m3g",                                 // 80
    "texture_car_sport07.m3g",                                         // 81
    "texture_car_sport07_bodykit.m3g",                                 // 82
    "texture_car_sport08.m3g",                                         // 83
    "texture_car_sport08_bodykit.m3g",                                 // 84
    "texture_car_sport09.m3g",                                         // 85
    "texture_car_sport09_bodykit.m3g",                                 // 86
    "texture_car_sport10.m3g",                                         // 87
    "texture_car_sport10_bodykit.m3g",                                 // 88
    "texture_car_sport11.m3g",                                         // 89
    "texture_car_sport11_bodykit.m3g",                                 // 90
    "texture_car_sport12.m3g",                                         // 91
    "texture_car_sport12_bodykit.m3g",                                 // 92
    "texture_car_sport13.m3g",                                         // 93
    "texture_car_sport13_bodykit.m3g",                                 // 94
    "texture_car_sport14.m3g",                                         // 95
    "texture_car_sport14_bodykit.m3g",                                 // 96
    "texture_car_sport15.m3g",                                         // 97
    "texture_car_sport15_bodykit.m3g",                                 // 98
    "texture_car_sport16.m3g",                                         // 99
    "texture_car_sport16_bodykit.m3g",                                 // 100
    "texture_car_sport17.m3g",                                         // 101
    "texture_car_sport17_bodykit.m3g",                                 // 102
    "texture_car_sport18.m3g",                                         // 103
    "texture_car_sport18_bodykit.m3g",                                 // 104
    "texture_car_sport19.m3g",                                         // 105
    "texture_car_sport19_bodykit.m3g",                                 // 106
    "texture_car_sport20.m3g",                                         // 107
    "texture_car_sport20_bodykit.m3g",                                 // 108
    "texture_career_complete_screen_background.m3g",                   // 109
    "texture_chopper.m3g",                                             // 110
    "texture_civilian_and_cop_mastertexture.m3g",                      // 111
    "texture_envmap_alley.m3g",                                        // 112
    "texture_envmap_causeway.m3g",                                     // 113
    "texture_envmap_downtown.m3g",                                     // 114
    "texture_envmap_garage.m3g",                                       // 115
    "texture_envmap_bayside.m3g",                                      // 116
    "texture_envmap_dockside.m3g",                                     // 117
    "texture_envmap_hillside.m3g",                                     // 118
    "texture_garagetexture.m3g",                                       // 119
    "texture_health_bar.m3g",                                          // 120
    "texture_hud_busted_metre_fill.m3g",                               // 121
    "texture_hud_busted_metre_flash.m3g",                              // 122
    "texture_hud_busted_metre_frame.m3g",                              // 123
    "texture_hud_element_nitro_fill_upgrades.m3g",                     // 124
    "texture_hud_element_nitro_flash.m3g",                             // 125
    "texture_hud_element_nitro_locked.m3g",                            // 126
    "texture_hud_element_nitro_unlocked.m3g",                          // 127
    "texture_hud_element_pos_backing.m3g",                             // 128
    "texture_hud_element_speedbreakerbar.m3g",                         // 129
    "texture_hud_element_speedbreakerbar_fill.m3g",                    // 130
    "texture_hud_element_tacho_main.m3g",                              // 131
    "texture_hud_element_tacho_needle.m3g",                            // 132
    "texture_hud_event_bounty_bar.m3g",                                // 133
    "texture_hud_event_bounty_title.m3g",                              // 134
    "texture_hud_event_chasedown_car_defeated.m3g",                    // 135
    "texture_hud_event_chasedown_car_viable.m3g",                      // 136
    "texture_hud_event_coptakeout_cop_defeated.m3g",                   // 137
    "texture_hud_event_coptakeout_cop_viable.m3g",                     // 138
    "texture_hud_event_coptakeout_timer.m3g",                          // 139
    "texture_hud_event_highwaybattle_bar.m3g",                         // 140
    "texture_hud_event_highwaybattle_marker_opponent.m3g",             // 141
    "texture_hud_event_highwaybattle_marker_player.m3g",               // 142
    "texture_hud_event_infobanner.m3g",                                // 143
    "texture_hud_event_lap_ko_car_first_position.m3g",                 // 144
    "texture_hud_event_lap_ko_car_losing_position.m3g",                // 145
    "texture_hud_event_lap_ko_car_middle_positions.m3g",               // 146
    "texture_hud_event_lap_ko_marker_player.m3g",                      // 147
    "texture_hud_hotcar_health_metre_fill.m3g",                        // 148
    "texture_hud_hotcar_health_metre_flash.m3g",                       // 149
    "texture_hud_hotcar_health_metre_frame.m3g",                       // 150
    "texture_hud_hotcar_progress_metre.m3g",                           // 151
    "texture_hud_hotcar_progress_metre_marker.m3g",                    // 152
    "texture_intro_splash.m3g",                                        // 153
    "texture_intro_title.m3g",                                         // 154
    "texture_loading_bar_fill.m3g",                                    // 155
    "texture_loading_bar_frame.m3g",                                   // 156
    "texture_loadscreen_element_additive_01.m3g",                      // 157
    "texture_loadscreen_element_additive_02.m3g",                      // 158
    "texture_loadscreen_element_additive_03.m3g",                      // 159
    "texture_loadscreen_element_additive_04.m3g",                      // 160
    "texture_loadscreen_element_additive_05.m3g",                      // 161
    "texture_loadscreen_element_additive_06.m3g",                      // 162
    "texture_locked_car_texture.m3g",                                  // 163
    "texture_menu_button_accept.m3g",                                  // 164
    "texture_menu_button_back.m3g",                                    // 165
    "texture_menu_button_cancel.m3g",                                  // 166
    "texture_menu_button_chrome_scaleable.m3g",                        // 167
    "texture_menu_button_colourbars.m3g",                              // 168
    "texture_menu_button_confirm.m3g",                                 // 169
    "texture_menu_button_home.m3g",                                    // 170
    "texture_menu_button_icon_about_qrv.m3g",                          // 171
    "texture_menu_button_icon_accelerator.m3g",                        // 172
    "texture_menu_button_icon_bodykit.m3g",                            // 173
    "texture_menu_button_icon_bodykit_sell.m3g",                       // 174
    "texture_menu_button_icon_buy_car.m3g",                            // 175
    "texture_menu_button_icon_career.m3g",                             // 176
    "texture_menu_button_icon_decals.m3g",                             // 177
    "texture_menu_button_icon_drift_events.m3g",                       // 178
    "texture_menu_button_icon_handling.m3g",                           // 179
    "texture_menu_button_icon_help.m3g",                               // 180
    "texture_menu_button_icon_markers_off.m3g",                        // 181
    "texture_menu_button_icon_markers_on.m3g",                         // 182
    "texture_menu_button_icon_moregames.m3g",                          // 183
    "texture_menu_button_icon_mycars.m3g",                             // 184
    "texture_menu_button_icon_nitro.m3g",                              // 185
    "texture_menu_button_icon_option_kph.m3g",                         // 186
    "texture_menu_button_icon_option_mph.m3g",                         // 187
    "texture_menu_button_icon_options.m3g",                            // 188
    "texture_menu_button_icon_paint_job.m3g",                          // 189
    "texture_menu_button_icon_performance.m3g",                        // 190
    "texture_menu_button_icon_race.m3g",                               // 191
    "texture_menu_button_icon_reset_data.m3g",                         // 192
    "texture_menu_button_icon_restart_race.m3g",                       // 193
    "texture_menu_button_icon_return_to_menu.m3g",                     // 194
    "texture_menu_button_icon_select_car.m3g",                         // 195
    "texture_menu_button_icon_sell_car.m3g",                           // 196
    "texture_menu_button_icon_sound.m3g",                              // 197
    "texture_menu_button_icon_spoilers.m3g",                           // 198
    "texture_menu_button_icon_suspension_height.m3g",                  // 199
    "texture_menu_button_icon_top_speed.m3g",                          // 200
    "texture_menu_button_icon_tutorial.m3g",                           // 201
    "texture_menu_button_icon_upgrade_car.m3g",                        // 202
    "texture_menu_button_icon_visuals.m3g",                            // 203
    "texture_menu_button_icon_wheels.m3g",                             // 204
    "texture_menu_button_leaderboard.m3g",                             // 205
    "texture_menu_button_option_off.m3g",                              // 206
    "texture_menu_button_option_off_moregames.m3g",                    // 207
    "texture_menu_button_option_on.m3g",                               // 208
    "texture_menu_button_option_on_moregames.m3g",                     // 209
    "texture_menu_button_purchase.m3g",                                // 210
    "texture_menu_drift_event_infotext_backing.m3g",                   // 211
    "texture_menu_drift_eventselect_icon_completed.m3g",               // 212
    "texture_menu_drift_eventselect_icon_replay_startpoint_pt2.m3g",   // 213
    "texture_menu_drift_eventselect_icon_startpoint.m3g",              // 214
    "texture_menu_drift_eventselect_icon_startpoint_pt2.m3g",          // 215
    "texture_menu_element_about_help_backing.m3g",                     // 216
    "texture_menu_element_carstats_backing.m3g",                       // 217
    "texture_menu_element_carstats_bar_backing.m3g",                   // 218
    "texture_menu_element_carstats_base_fill.m3g",                     // 219
    "texture_menu_element_carstats_base_tip.m3g",                      // 220
    "texture_menu_element_carstats_upgrade_cur_fill.m3g",              // 221
    "texture_menu_element_carstats_upgrade_cur_tip.m3g",               // 222
    "texture_menu_element_carstats_upgrade_next_fill.m3g",             // 223
    "texture_menu_element_carstats_upgrade_next_tip.m3g",              // 224
    "texture_menu_element_colourbar_backing.m3g",                      // 225
    "texture_menu_element_frame_back_button.m3g",                      // 226
    "texture_menu_element_frame_buttons.m3g",                          // 227
    "texture_menu_element_frame_title.m3g",                            // 228
    "texture_menu_element_qrv_logo.m3g",                               // 229
    "texture_menu_element_padlock_locked.m3g",                         // 230
    "texture_menu_element_padlock_unlocked.m3g",                       // 231
    "texture_menu_element_playercash_backing.m3g",                     // 232
    "texture_menu_element_selectcar_backing.m3g",                      // 233
    "texture_menu_element_textitemstrip.m3g",                          // 234
    "texture_menu_element_textitemstrip_02.m3g",                       // 235
    "texture_menu_element_textitemstrip_moregames.m3g",                // 236
    "texture_menu_element_title_backing.m3g",                          // 237
    "texture_menu_element_volume_slider.m3g",                          // 238
    "texture_menu_element_volume_slider_backing.m3g",                  // 239
    "texture_menu_levelselect_icon_completed.m3g",                     // 240
    "texture_menu_levelselect_icon_endpoint.m3g",                      // 241
    "texture_menu_levelselect_icon_locked.m3g",                        // 242
    "texture_menu_levelselect_icon_replay_endpoint.m3g",               // 243
    "texture_menu_levelselect_icon_replay_startpoint_pt2.m3g",         // 244
    "texture_menu_levelselect_icon_startpoint.m3g",                    // 245
    "texture_menu_levelselect_icon_startpoint_addglow.m3g",            // 246
    "texture_menu_levelselect_icon_startpoint_completed_addglow.m3g",  // 247
    "texture_menu_levelselect_icon_startpoint_pt2.m3g",                // 248
    "texture_menu_levelselect_infotext_backing.m3g",                   // 249
    "texture_menu_levelselect_bayside_background.m3g",                 // 250
    "texture_menu_levelselect_dockside_background.m3g",                // 251
    "texture_menu_levelselect_selectzone_attractflash.m3g",            // 252
    "texture_menu_levelselect_selectzone_background.m3g",              // 253
    "texture_menu_levelselect_selectzone_background_reveal01.m3g",     // 254
    "texture_menu_levelselect_selectzone_background_reveal02.m3g",     // 255
    "texture_menu_levelselect_hillside_background.m3g",                // 256
    "texture_menu_levelselect_title_backing.m3g",                      // 257
    "texture_menu_levelselect_window_frame.m3g",                       // 258
    "texture_menu_main_buttonframe_carnames.m3g",                      // 259
    "texture_menu_main_buttonframe_carnames_part2.m3g",                // 260
    "texture_menu_main_buttonframe_carnames_responseflash.m3g",        // 261
    "texture_menu_main_buttonframe_glow_inner.m3g",                    // 262
    "texture_menu_main_buttonframe_glow_outer.m3g",                    // 263
    "texture_mission_completed_icon_trophy.m3g",                       // 264
    "texture_vexil_title_load_screen.m3g",                             // 265
    "texture_bayside_01_sprint.m3g",                                   // 266
    "texture_bayside_02_circuit.m3g",                                  // 267
    "texture_bayside_03_circuit.m3g",                                  // 268
    "texture_bayside_04_circuit.m3g",                                  // 269
    "texture_bayside_05_circuit.m3g",                                  // 270
    "texture_bayside_06_circuit.m3g",                                  // 271
    "texture_bayside_07_sprint.m3g",                                   // 272
    "texture_bayside_08_circuit.m3g",                                  // 273
    "texture_pause_menu_pause_backingstrip.m3g",                       // 274
    "texture_dockside_01_sprint.m3g",                                  // 275
    "texture_dockside_02_circuit.m3g",                                 // 276
    "texture_dockside_03_sprint.m3g",                                  // 277
    "texture_dockside_04_sprint.m3g",                                  // 278
    "texture_dockside_05_circuit.m3g",                                 // 279
    "texture_dockside_06_circuit.m3g",                                 // 280
    "texture_dockside_07_circuit.m3g",                                 // 281
    "texture_dockside_08_sprint.m3g",                                  // 282
    "texture_race_message_backing.m3g",                                // 283
    "texture_rain.m3g",                                                // 284
    "texture_roadtex_causeway.m3g",                                    // 285
    "texture_scanline_bluebar.m3g",                                    // 286
    "texture_skyline_causeway.m3g",                                    // 287
    "texture_skyline_downtown.m3g",                                    // 288
    "texture_skyline_lightning_01.m3g",                                // 289
    "texture_skyline_lightning_02.m3g",                                // 290
    "texture_skyline_bayside.m3g",                                     // 291
    "texture_skyline_dockside.m3g",                                    // 292
    "texture_skyline_hillside.m3g",                                    // 293
    "texture_splash_copflare_blue.m3g",                                // 294
    "texture_splash_copflare_red.m3g",                                 // 295
    "texture_splash_qrv.m3g",                                          // 296
    "texture_spoilers.m3g",                                            // 297
    "texture_hillside_01_circuit.m3g",                                 // 298
    "texture_hillside_02_circuit.m3g",                                 // 299
    "texture_hillside_03_circuit.m3g",                                 // 300
    "texture_hillside_04_sprint.m3g",                                  // 301
    "texture_hillside_05_sprint.m3g",                                  // 302
    "texture_hillside_06_sprint.m3g",                                  // 303
    "texture_hillside_07_circuit.m3g",                                 // 304
    "texture_hillside_08_sprint.m3g",                                  // 305
    "texture_swipe_arrows_right.m3g",                                  // 306
    "texture_tutorial_steering_01.m3g",                                // 307
    "texture_tutorial_steering_02.m3g",                                // 308
    "texture_tutorial_steering_03.m3g",                                // 309
    "texture_vinyls_01.m3g",                                           // 310
    "texture_vinyls_02.m3g",                                           // 311
    "texture_vinyls_03.m3g",                                           // 312
    "texture_vinyls_04.m3g",                                           // 313
    "texture_visual_tutorial_backing_strip.m3g",                       // 314
    "texture_visual_tutorial_brake.m3g",                               // 315
    "texture_visual_tutorial_drift.m3g",                               // 316
    "texture_visual_tutorial_free_camera_01.m3g",                      // 317
    "texture_visual_tutorial_free_camera_02.m3g",                      // 318
    "texture_visual_tutorial_free_camera_03.m3g",                      // 319
    "texture_visual_tutorial_free_camera_04.m3g",                      // 320
    "texture_visual_tutorial_nitro.m3g",                               // 321
    "texture_visual_tutorial_pause.m3g",                               // 322
    "texture_visual_tutorial_speedbreaker.m3g",                        // 323
    "texture_visual_tutorial_steering_01.m3g",                         // 324
    "texture_visual_tutorial_steering_02.m3g",                         // 325
    "texture_wheels_01.m3g",                                           // 326
    "texture_wheels_02.m3g",                                           // 327
    "title.png",                                                       // 328
    "tunershop.bin",                                                   // 329
    "ui_alley.m3g",                                                    // 330
    "ui_character_boss.png",                                           // 331
    "ui_character_mara.png",                                           // 332
    "ui_character_jett.png",                                           // 333
    "ui_character_dex.png",                                            // 334
    "ui_character_rook.png",                                           // 335
    "ui_character_lyra.png",                                           // 336
    "ui_character_speak.png",                                          // 337
    "ui_character_cole.png",                                           // 338
    "ui_garage.m3g",                                                   // 339
    "ui_garage_add.m3g",                                               // 340
    "wheels.m3g",                                                      // 341
    "causeway_chasedown_vince.bin",                                    // 342
    "causeway_driftmode.bin",                                          // 343
    "causeway_hwybattle.bin",                                          // 344
    "downtown_chasedown_dex.bin",                                      // 345
    "downtown_driftmode.bin",                                          // 346
    "downtown_lapko.bin",                                              // 347
    "downtown_tutorial.bin",                                           // 348
    "bayside_bounty.bin",                                              // 349
    "bayside_chasedown_jett.bin",                                      // 350
    "bayside_chasedown_rook.bin",                                      // 351
    "bayside_circuit.bin",                                             // 352
    "bayside_driftmode.bin",                                           // 353
    "bayside_hotcar_betrayed.bin",                                     // 354
    "bayside_hotcar_hornet.bin",                                       // 355
    "dockside_bounty.bin",                                             // 356
    "dockside_circuit.bin",                                            // 357
    "dockside_coptakeout.bin",                                         // 358
    "dockside_driftmode.bin",                                          // 359
    "dockside_hotcar_decoy.bin",                                       // 360
    "dockside_hotcar_versus.bin",                                      // 361
    "dockside_lapko.bin",                                              // 362
    "dockside_sprint.bin",                                             // 363
    "hillside_chasedown_cole.bin",                                     // 364
    "hillside_circuit.bin",                                            // 365
    "hillside_coptakeout.bin",                                         // 366
    "hillside_driftmode.bin",                                          // 367
    "hillside_hotcar_chop.bin",                                        // 368
    "hillside_hotcar_mint.bin",                                        // 369
    "hillside_hwybattle.bin",                                          // 370
    "hillside_sprint.bin",                                             // 371
    "music_track_01.caf",                                              // 372
    "music_track_02.caf",                                              // 373
    "music_track_03.caf",                                              // 374
    "music_track_04.caf",                                              // 375
    "sfx3d_police_horn.wav",                                           // 376
    "sfx3d_police_siren_long_loop.wav",                                // 377
    "sfx3d_police_siren_manual_01.wav",                                // 378
    "sfx3d_police_siren_manual_02.wav",                                // 379
    "sfx3d_police_siren_short_loop.wav",                               // 380
    "sfx_engine01_cruise_hi.wav",                                      // 381
    "sfx_engine01_cruise_lo.wav",                                      // 382
    "sfx_engine01_cruise_med.wav",                                     // 383
    "sfx_engine02_cruise_hi.wav",                                      // 384
    "sfx_engine02_cruise_lo.wav",                                      // 385
    "sfx_engine02_cruise_med.wav",                                     // 386
    "sfx_Accept.wav",                                                  // 387
    "sfx_engine03_cruise_hi.wav",                                      // 388
    "sfx_engine03_cruise_lo.wav",                                      // 389
    "sfx_engine03_cruise_med.wav",                                     // 390
    "sfx_event_highlight.wav",                                         // 391
    "sfx_engine04_cruise_hi.wav",                                      // 392
    "sfx_engine04_cruise_lo.wav",                                      // 393
    "sfx_engine04_cruise_med.wav",                                     // 394
    "sfx_fade_in_window.wav",                                          // 395
    "sfx_fade_out_window.wav",                                         // 396
    "sfx_engine05_cruise_hi.wav",                                      // 397
    "sfx_engine05_cruise_lo.wav",                                      // 398
    "sfx_engine05_cruise_med.wav",                                     // 399
    "sfx_engine06_cruise_hi.wav",                                      // 400
    "sfx_engine06_cruise_lo.wav",                                      // 401
    "sfx_engine06_cruise_med.wav",                                     // 402
    "sfx_engine07_cruise_hi.wav",                                      // 403
    "sfx_engine07_cruise_lo.wav",                                      // 404
    "sfx_engine07_cruise_med.wav",                                     // 405
    "sfx_game_car_horn_1.wav",                                         // 406
    "sfx_game_car_horn_2.wav",                                         // 407
    "sfx_game_car_horn_3.wav",                                         // 408
    "sfx_game_car_passing_1.wav",                                      // 409
    "sfx_game_car_passing_2.wav",                                      // 410
    "sfx_game_collision_crash_0.wav",                                  // 411
    "sfx_game_collision_crash_1.wav",                                  // 412
    "sfx_game_collision_front_bump_0.wav",                             // 413
    "sfx_game_collision_front_bump_1.wav",                             // 414
    "sfx_game_collision_front_hit_0.wav",                              // 415
    "sfx_game_collision_front_hit_1.wav",                              // 416
    "sfx_game_collision_obj_cone_1.wav",                               // 417
    "sfx_game_collision_obj_cone_2.wav",                               // 418
    "sfx_game_collision_obj_cone_3.wav",                               // 419
    "sfx_game_collision_obj_crate.wav",                                // 420
    "sfx_game_collision_obj_dumpster.wav",                             // 421
    "sfx_game_collision_obj_road_block_1.wav",                         // 422
    "sfx_game_collision_obj_road_block_2.wav",                         // 423
    "sfx_game_collision_obj_road_block_3.wav",                         // 424
    "sfx_game_collision_side_bump_0.wav",                              // 425
    "sfx_game_collision_side_bump_1.wav",                              // 426
    "sfx_game_collision_side_hit_0.wav",                               // 427
    "sfx_game_collision_side_hit_1.wav",                               // 428
    "sfx_game_countdown.wav",                                          // 429
    "sfx_game_nitro_loop.wav",                                         // 430
    "sfx_game_nitro_off.wav",                                          // 431
    "sfx_game_nitro_on.wav",                                           // 432
    "sfx_game_engine_cruise_hi.wav",                                   // 433
    "sfx_game_engine_cruise_lo.wav",                                   // 434
    "sfx_game_engine_cruise_med.wav",                                  // 435
    "sfx_game_engine_idle.wav",                                        // 436
    "sfx_game_engine_shift_down.wav",                                  // 437
    "sfx_game_engine_shift_up.wav",                                    // 438
    "sfx_game_engine_turbo.wav",                                       // 439
    "sfx_game_slipstream.wav",                                         // 440
    "sfx_game_speedbreaker_begin.wav",                                 // 441
    "sfx_game_speedbreaker_end.wav",                                   // 442
    "sfx_game_style_points_in.wav",                                    // 443
    "sfx_game_style_points_out.wav",                                   // 444
    "sfx_game_tire_asphalt.wav",                                       // 445
    "sfx_game_tire_sidewalk.wav",                                      // 446
    "sfx_game_tire_skids_01.wav",                                      // 447
    "sfx_game_tire_skids_02.wav",                                      // 448
    "sfx_game_tunnel.wav",                                             // 449
    "sfx_game_wind.wav",                                               // 450
    "sfx_heli_rotormain.wav",                                          // 451
    "sfx_heli_rotortail.wav",                                          // 452
    "sfx_engine08_cruise_hi.wav",                                      // 453
    "sfx_engine08_cruise_lo.wav",                                      // 454
    "sfx_engine08_cruise_med.wav",                                     // 455
    "sfx_engine09_cruise_hi.wav",                                      // 456
    "sfx_engine09_cruise_lo.wav",                                      // 457
    "sfx_engine09_cruise_med.wav",                                     // 458
    "sfx_menu_back.wav",                                               // 459
    "sfx_menu_button.wav",                                             // 460
    "sfx_menu_button_trans_in.wav",                                    // 461
    "sfx_menu_button_trans_out.wav",                                   // 462
    "sfx_menu_glow_flare.wav",                                         // 463
    "sfx_menu_map_enter.wav",                                          // 464
    "sfx_menu_map_exit.wav",                                           // 465
    "sfx_menu_map_pulse.wav",                                          // 466
    "sfx_menu_map_zoom_in.wav",                                        // 467
    "sfx_menu_map_zoom_out.wav",                                       // 468
    "sfx_menu_select_mission.wav",                                     // 469
    "sfx_menu_upgrade_mod_next.wav",                                   // 470
    "sfx_menu_upgrade_mod_paint_down.wav",                             // 471
    "sfx_menu_upgrade_mod_paint_up.wav",                               // 472
    "sfx_menu_upgrade_mod_susheight_down.wav",                         // 473
    "sfx_menu_upgrade_mod_susheight_up.wav",                           // 474
    "sfx_menu_upgrade_purchase_accel.wav",                             // 475
    "sfx_menu_upgrade_purchase_bodywork.wav",                          // 476
    "sfx_menu_upgrade_purchase_nitro.wav",                             // 477
    "sfx_menu_upgrade_purchase_paint.wav",                             // 478
    "sfx_menu_upgrade_purchase_prefix.wav",                            // 479
    "sfx_menu_upgrade_purchase_vinyl.wav",                             // 480
    "sfx_money_reward.wav",                                            // 481
    "sfx_engine10_cruise_hi.wav",                                      // 482
    "sfx_engine10_cruise_lo.wav",                                      // 483
    "sfx_engine10_cruise_med.wav",                                     // 484
    "sfx_engine11_cruise_hi.wav",                                      // 485
    "sfx_engine11_cruise_lo.wav",                                      // 486
    "sfx_engine11_cruise_med.wav",                                     // 487
    "sfx_engine12_cruise_hi.wav",                                      // 488
    "sfx_engine12_cruise_lo.wav",                                      // 489
    "sfx_engine12_cruise_med.wav",                                     // 490
    "sfx_point_count_loop.wav",                                        // 491
    "sfx_engine13_cruise_hi.wav",                                      // 492
    "sfx_engine13_cruise_lo.wav",                                      // 493
    "sfx_engine13_cruise_med.wav",                                     // 494
    "sfx_race_fail.wav",                                               // 495
    "sfx_race_start.wav",                                              // 496
    "sfx_race_win.wav",                                                // 497
    "sfx_engine14_cruise_hi.wav",                                      // 498
    "sfx_engine14_cruise_lo.wav",                                      // 499
    "sfx_engine14_cruise_med.wav",                                     // 500
    "sfx_engine15_cruise_hi.wav",                                      // 501
    "sfx_engine15_cruise_lo.wav",                                      // 502
    "sfx_engine15_cruise_med.wav",                                     // 503
    "sfx_engine16_cruise_hi.wav",                                      // 504
    "sfx_engine16_cruise_lo.wav",                                      // 505
    "sfx_engine16_cruise_med.wav",                                     // 506
    "sfx_engine17_cruise_hi.wav",                                      // 507
    "sfx_engine17_cruise_lo.wav",                                      // 508
    "sfx_engine17_cruise_med.wav",                                     // 509
    "sfx_engine18_cruise_hi.wav",                                      // 510
    "sfx_engine18_cruise_lo.wav",                                      // 511
    "sfx_engine18_cruise_med.wav",                                     // 512
    "sfx_engine19_cruise_hi.wav",                                      // 513
    "sfx_engine19_cruise_lo.wav",                                      // 514
    "sfx_engine19_cruise_med.wav",                                     // 515
    "sfx_whoosh.wav",                                                  // 516
    "sfx_engine20_cruise_hi.wav",                                      // 517
    "sfx_engine20_cruise_lo.wav",                                      // 518
    "sfx_engine20_cruise_med.wav",                                     // 519
    "0font_large.rff",                                                 // 520
    "0font_large_bluegrey.png",                                        // 521
    "0font_large_white.png",                                           // 522
    "0font_med.rff",                                                   // 523
    "0font_med_allcaps.rff",                                           // 524
    "0font_med_bluegrey.png",                                          // 525
    "0font_med_grey.png",                                              // 526
    "0font_med_orange.png",                                            // 527
    "0font_numbers.png",                                               // 528
    "0font_numbers.rff",                                               // 529
    "0font_small.rff",                                                 // 530
    "0font_small_allcaps.rff",                                         // 531
    "0font_small_grey.png",                                            // 532
    "0font_small_orange.png",                                          // 533
    "0font_small_white.png",                                           // 534
    "0font_tacho.png",                                                 // 535
    "0font_tacho.rff",                                                 // 536
    "hdr",                                                             // 537
    "tracks.bin",                                                      // 538
    "Movie01.m4v",                                                     // 539
    "Movie0203.m4v",                                                   // 540
    "Movie04.m4v",                                                     // 541
    "Movie05.m4v",                                                     // 542
    "Movie06.m4v",                                                     // 543
    "Movie07.m4v",                                                     // 544
    "Movie08.m4v",                                                     // 545
    "Movie09.m4v",                                                     // 546
    "Movie10.m4v",                                                     // 547
    "Movie1113.m4v",                                                   // 548
    "Movie12.m4v",                                                     // 549
    "Movie14.m4v",                                                     // 550
    "Movie15.m4v",                                                     // 551
    "Movie16.m4v",                                                     // 552
    "Movie17.m4v",                                                     // 553
    "Movie18.m4v",                                                     // 554
    "Movie19.m4v",                                                     // 555
};

// Indexed by the same resource id as RESOURCE_FILENAMES_LIST. Static storage starts it at 0, the
// value buildFileSizeList also stores for a file it cannot open, so a 0 does not tell "not built
// yet" from "not found". Each entry is atomic, so loadFileBytes can read one while a rebuild
// stores another and sees a whole number, old or new; the table as a whole is not a snapshot. A
// stale entry costs loadFileBytes little: too small and its buffer doubles, too large and the
// result is trimmed to the bytes read.
std::atomic<int> ResourceManager::RESOURCE_FILESIZE_LIST[RESOURCE_COUNT];

// "skydomes.m3g", "objects.m3g", "fx.m3g".
const short ResourceManager::MERGE_FILES[MERGE_FILE_COUNT] = {63, 57, 44};

// Rows 0-3 the music tracks, then the sound effects.
const short ResourceManager::MEDIA_DATA_SETS[MEDIA_COUNT][2] = {
    {372, 0}, {373, 0}, {374, 0}, {375, 0}, {387, 0}, {459, 0}, {460, 0}, {463, 0}, {469, 0}, {464, 0}, {465, 0},
    {467, 0}, {468, 0}, {466, 0}, {461, 0}, {462, 0}, {496, 0}, {497, 0}, {495, 0}, {395, 0}, {396, 0}, {391, 0},
    {479, 0}, {476, 0}, {475, 0}, {477, 0}, {478, 0}, {480, 0}, {470, 0}, {471, 0}, {472, 0}, {473, 0}, {474, 0},
    {429, 0}, {441, 0}, {442, 0}, {432, 0}, {431, 0}, {430, 0}, {445, 0}, {446, 0}, {447, 0}, {448, 0}, {436, 0},
    {434, 0}, {435, 0}, {433, 0}, {438, 0}, {437, 0}, {439, 0}, {381, 0}, {383, 0}, {382, 0}, {384, 0}, {386, 0},
    {385, 0}, {388, 0}, {390, 0}, {389, 0}, {392, 0}, {394, 0}, {393, 0}, {397, 0}, {399, 0}, {398, 0}, {403, 0},
    {405, 0}, {404, 0}, {400, 0}, {402, 0}, {401, 0}, {453, 0}, {455, 0}, {454, 0}, {456, 0}, {458, 0}, {457, 0},
    {485, 0}, {487, 0}, {486, 0}, {488, 0}, {490, 0}, {489, 0}, {492, 0}, {494, 0}, {493, 0}, {498, 0}, {500, 0},
    {499, 0}, {501, 0}, {503, 0}, {502, 0}, {504, 0}, {506, 0}, {505, 0}, {507, 0}, {509, 0}, {508, 0}, {510, 0},
    {512, 0}, {511, 0}, {513, 0}, {515, 0}, {514, 0}, {517, 0}, {519, 0}, {518, 0}, {482, 0}, {484, 0}, {483, 0},
    {413, 0}, {414, 0}, {425, 0}, {426, 0}, {415, 0}, {416, 0}, {427, 0}, {428, 0}, {411, 0}, {412, 0}, {451, 0},
    {452, 0}, {377, 0}, {380, 0}, {378, 0}, {379, 0}, {376, 0}, {417, 0}, {418, 0}, {419, 0}, {420, 0}, {421, 0},
    {422, 0}, {423, 0}, {424, 0}, {409, 0}, {449, 0}, {450, 0}, {440, 0}, {410, 0}, {406, 0}, {407, 0}, {408, 0},
    {443, 0}, {444, 0}, {481, 0}, {491, 0}, {516, 0}};

// Image index to resource id, and each of the eleven ids names a .png file, the kind loadImage
// decodes. Index 0 gives 328, "title.png", index 1 gives 58, "padlock.png", and index 10 gives 55,
// "loading.png". The order is not that of the ids: indices 2, 3 and 4 give 332, 333 and 331, and
// from there indices 5-9 run on as 334-338. Index plus a constant therefore works for part of the
// table at best, and sorting it would change which picture an index selects.
const short ResourceManager::IMAGE_RES_IDS[11] = {328, 58, 332, 333, 331, 334, 335, 336, 337, 338, 55};

// Five environments of (skyline texture, track model, sky-dome merged id, environment map), then the per-event data
// files.
const short ResourceManager::TRACK_LOOKUPS[50] = {287, 38,  0,   113, 293, 65,  4,   118, 292, 60,  3,   117, 291,
                                                  59,  2,   116, 288, 42,  1,   114, 348, 365, 366, 370, 368, 371,
                                                  369, 364, 342, 361, 362, 363, 360, 358, 356, 357, 344, 355, 352,
                                                  349, 347, 351, 345, 354, 350, 343, 346, 367, 359, 353};

// Many to one: the highest value is 645, so the 695 positions have at most 646 distinct values to
// share and at least 49 of them are repeats. Indices 3 and 7 both give 6, indices 12 and 14 both
// give 11, and 13 stands at indices 15, 629 and 680. A value therefore does not lead back to a
// single index, and removing a repeat as redundant would shift each later entry by one. Whatever
// the values index needs at least 646 entries, numbered from 0. New numbers mostly appear in
// rising order, but not strictly: 6 comes before 3, 4 and 5.
const short ResourceManager::TRACK_SECTION_LOOKUPS[695] = {
    0,   1,   2,   6,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  11,  13,  14,  15,  16,  17,  18,  5,   19,
    20,  0,   21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,
    42,  43,  44,  45,  46,  47,  8,   48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  14,  40,  37,  28,  19,  30,  76,  77,  78,  79,  80,
    81,  82,  83,  84,  85,  86,  87,  4,   45,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101,
    102, 103, 2,   104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
    124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 17,  22,  41,  20,  39,  24,  29,
    25,  26,  140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160,
    161, 162, 163, 164, 165, 166, 167, 21,  31,  168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 9,   178, 179, 180,
    181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203,
    204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249,
    250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272,
    273, 274, 275, 276, 277, 278, 279, 280, 8,   23,  46,  281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292,
    293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 314, 315,
    316, 317, 318, 319, 320, 321, 322, 18,  36,  35,  34,  33,  323, 16,  324, 325, 326, 12,  327, 328, 329, 1,   330,
    331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 14,  344, 345, 346, 7,   347, 348, 349, 350, 351,
    352, 353, 354, 355, 356, 357, 358, 359, 360, 361, 362, 363, 12,  364, 365, 366, 367, 368, 369, 370, 371, 372, 373,
    374, 375, 376, 377, 378, 379, 380, 381, 382, 383, 16,  384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395,
    396, 397, 398, 399, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418,
    419, 420, 421, 422, 423, 424, 425, 426, 427, 428, 429, 430, 431, 432, 38,  32,  433, 434, 435, 436, 437, 438, 439,
    440, 441, 442, 443, 444, 445, 446, 447, 448, 449, 450, 451, 452, 17,  453, 454, 455, 3,   456, 457, 458, 459, 460,
    461, 462, 463, 464, 465, 466, 467, 468, 469, 470, 471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 483,
    484, 485, 15,  486, 487, 488, 489, 490, 491, 492, 493, 494, 495, 496, 497, 498, 499, 500, 501, 502, 503, 504, 505,
    506, 507, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 527, 528,
    529, 530, 531, 532, 533, 534, 535, 536, 537, 538, 539, 540, 541, 542, 543, 544, 545, 546, 547, 548, 549, 550, 551,
    552, 553, 554, 555, 556, 557, 558, 559, 560, 561, 562, 563, 564, 565, 566, 567, 568, 569, 570, 571, 572, 573, 574,
    575, 576, 577, 578, 579, 580, 581, 582, 13,  27,  583, 584, 585, 586, 587, 588, 589, 590, 591, 592, 593, 594, 595,
    596, 597, 598, 599, 600, 601, 602, 603, 604, 605, 606, 607, 608, 609, 610, 611, 612, 613, 614, 615, 616, 617, 618,
    619, 620, 621, 622, 623, 624, 625, 626, 627, 628, 629, 630, 631, 13,  632, 633, 634, 635, 636, 637, 638, 639, 640,
    641, 642, 643, 644, 645};

// Not one uniform list. Read as resource ids, some neighbours form a set for one car: indices 0-2
// hold 69, 9 and 68, the body-kit texture, model and plain texture of car_sport01, and indices
// 9-11 hold 80, 22 and 79, the same three for car_sport06. The sets are not evenly spaced: they
// start at 0, 9, 17, 25 and 33, so a position cannot be computed with a fixed stride. Near the
// end, indices 156 and 157 hold the texture and model of car_cop_pursuit, and index 162 holds 111,
// the shared civilian and cop texture, with the seven car_civ models after it. Between the sets
// stand numbers that do not fit this pattern.
const short ResourceManager::CAR_LOOKUPS[174] = {
    69,  9,  68,  77,  52,  50,  51,  52,  1,   80,  22,  79, 78,  55, 62, 63,  64, 96, 30, 95, 76,  53, 74,  75,  76,
    86,  25, 85,  74,  56,  101, 102, 103, 104, 34,  103, 75, 92,  93, 94, 100, 32, 99, 73, 86, 87,  88, 98,  31,  97,
    72,  57, 77,  78,  79,  71,  10,  70,  71,  58,  95,  96, 97,  92, 28, 91,  70, 59, 59, 60, 61,  2,  73,  11,  72,
    80,  80, 81,  82,  0,   94,  29,  93,  67,  49,  71,  72, 73,  90, 27, 89,  63, 83, 84, 85, 106, 35, 105, 68,  51,
    98,  99, 100, 75,  12,  74,  79,  107, 108, 109, 102, 33, 101, 69, 50, 89,  90, 91, 82, 23, 81,  64, 68,  69,  70,
    84,  24, 83,  66,  60,  65,  66,  67,  88,  26,  87,  65, 54,  53, 54, 55,  77, 13, 76, 62, 56,  57, 58,  108, 36,
    107, 61, 48,  104, 105, 106, 78,  21,  81,  2,   45,  82, 111, 18, 83, 17,  84, 19, 85, 14, 86,  16, 20,  15};

// Merged ids of the track-object models; -1 no model.
const short ResourceManager::OBJECT_LOOKUPS[32] = {-1,  268, 20,  2,   4,   11,  18,  10,  263, 271, 265,
                                                   275, 280, 276, 273, 274, 278, 279, 270, 267, 256, 277,
                                                   258, 260, 261, 259, 257, 269, 264, 272, 266, 262};

// A pure reordering: the 84 entries are 23-27 and 136-214, each exactly once, so a value leads
// back to one index and a duplicate added by mistake would break that. The order is not numeric.
// Runs tend to end with the number just below them: indices 1-4 give 144-147 and index 5 gives
// 143; indices 29-45 give 163-179 and index 46 gives 162; indices 65-81 give 198-214 and index 82
// gives 197. The last entry, index 83, goes back to 137. Sorting the list or replacing a run by
// arithmetic would misdirect these closing entries.
const short ResourceManager::TUNERSHOP_LOOKUPS[84] = {
    23,  144, 145, 146, 147, 143, 24,  149, 150, 151, 152, 148, 154, 155, 156, 157, 153, 25,  139, 140, 141,
    142, 138, 136, 159, 158, 26,  161, 160, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
    176, 177, 178, 179, 162, 181, 180, 27,  183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195,
    196, 182, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 197, 137};

// Two runs with a gap: indices 0-4 give 192-196 and indices 5-9 give 198-202, so 197 is left out.
// Index 4 gives 196 and index 5 gives 198, which means index + 192 is right for the first half and
// one short for the second. None of these ten values occurs in EVENTS_QUAD_LOOKUPS, whose entries
// pass from 191 to 208, and unlike that table this one has no -1 entry.
const short ResourceManager::TUNERSHOP_QUAD_LOOKUPS[10] = {192, 193, 194, 195, 196, 198, 199, 200, 201, 202};

// Several positions share a value: 4 stands at indices 5 and 6, 6 at 8 and 9, 12 at 1 and 14, 9 at
// 13 and 17, 10 at 15 and 30, 16 at 21 and 23, and 2 at 3 and 39. The index cannot be recovered
// from the value, and a repeat is an entry in its own right. Most values lie in 0-29; the
// exceptions are 225, 226 and 227 at indices 0, 12 and 22, and 477 at index 33. The 0 at index 40
// is a written entry, not padding, so 0 must not be taken as "none" here.
const short ResourceManager::EVENTS_LOOKUPS[41] = {225, 12, 1,  2,  3,  4,   4,  5,  6,   6,  7,  8,  226, 9,
                                                   12,  10, 11, 9,  13, 14,  15, 16, 227, 16, 17, 18, 19,  20,
                                                   21,  22, 10, 23, 24, 477, 25, 26, 27,  28, 29, 2,  0};

// -1 none.
const short ResourceManager::EVENTS_QUAD_LOOKUPS[111] = {
    41,  77,  84,  83,  82,  40,  75,  -1,  168, 216, 208, 169, 217, 209, 170, 218, 210, 224, 171, 219, 211, 225, 172,
    220, 212, 226, 173, 221, 213, 174, 222, 214, 175, 223, 215, 37,  44,  87,  86,  85,  247, 176, 239, 231, 177, 240,
    232, 248, 178, 241, 233, 249, 179, 242, 234, 180, 243, 235, 181, 244, 236, 182, 245, 237, 183, 246, 238, 38,  45,
    90,  89,  88,  270, 184, 262, 254, 185, 263, 255, 186, 264, 256, 187, 265, 257, 188, 266, 258, 189, 267, 259, 271,
    190, 268, 260, 191, 269, 261, 39,  46,  43,  78,  81,  42,  76,  277, 278, 279, 280, 281, 47};

// Sixteen different values between 2 and 18; 0, 1 and 15 do not occur. The order is close to
// numeric but not equal to it: index 0 gives 3, index 3 gives 2, and indices 7-9 give 13, 12 and
// 9. An offset from the index would be right for the first three entries, 3, 4 and 5, and wrong at
// the fourth. As no value repeats, a search by value finds one index at most.
const short ResourceManager::EVENT_OPPONENTS[16] = {3, 4, 5, 2, 6, 8, 7, 13, 12, 9, 14, 10, 11, 17, 16, 18};

// Three stretches: indices 0-23 give 384-407, indices 24-28 give 480-484, and index 29 gives 41.
// Index 23 is therefore 407 while index 24 jumps to 480, and the last entry falls far below the
// rest, so code that takes the first and last entries as a range would be wrong. Within the first
// stretch the value is index + 384, within the second index + 456. The size is fixed at 30: an
// extra initialiser would not compile, but a missing one would silently become 0.
const short ResourceManager::STRING_EVENT_TITLES[30] = {384, 385, 386, 387, 388, 389, 390, 391, 392, 393,
                                                        394, 395, 396, 397, 398, 399, 400, 401, 402, 403,
                                                        404, 405, 406, 407, 480, 481, 482, 483, 484, 41};

// Text ids below 539, movie resource ids from 539.
const short ResourceManager::CUTSCENE_STRINGS[66] = {
    539, 310, 311, 540, 541, 312, 313, 542, 315, 316, 317, 318, 319, 543, 320, 321, 322, 323, 324, 544, 325, 326,
    327, 328, 329, 330, 545, 331, 332, 333, 546, 334, 547, 335, 336, 548, 338, 339, 342, 343, 344, 345, 346, 347,
    340, 341, 348, 551, 349, 350, 352, 353, 354, 355, 356, 357, 549, 351, 552, 358, 553, 554, 555, 408, 420, 421};

// Sixteen different values: 2-14, 18, 19 and 23. Index 0 gives the highest, 23, and index 1 the
// lowest, 2. After that several neighbours stand in falling pairs, such as 6, 5 at indices 2 and
// 3, 19, 18 at 4 and 5, and 8, 7 at the end, with single entries like 4 and 3 between them. The
// order carries the meaning, so it must not be sorted. The list has no entry for "none", and an
// index past 15 has to be ruled out before the lookup, since a plain array does not check it.
const short ResourceManager::CUTSCENE_ANIMS[16] = {23, 2, 6, 5, 19, 18, 4, 14, 13, 3, 10, 9, 12, 11, 8, 7};
