SELECT num_ver_bd_1, num_ver_bd_2, name_prg_bd FROM t_ver_bd;
